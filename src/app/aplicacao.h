#pragma once
// The GUI front end: the application object that owns the core state and the main window.
namespace kova::app {

// The application's title: the caption of the exception handler's plain message windows.
inline constexpr const char* kTituloAplicacao = "Atualizador";

// Runs the updater with its window; returns the process exit code.
int ExecutaJanela(int& argc, char** argv);

}  // namespace kova::app

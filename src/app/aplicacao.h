#pragma once
// The GUI front end: the application object that owns the core state and the main window.
namespace kova::app {

// Runs the updater with its window; returns the process exit code.
int ExecutaJanela(int& argc, char** argv);

}  // namespace kova::app

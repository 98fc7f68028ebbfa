#pragma once
// The front end without a window: "renovador --agendado" runs one unattended
// check (and the download run it starts) on a machine without a display;
// "--version" and "--help" answer and end; a command line that is refused ends
// with the usage on standard error. Nothing here needs Qt.
#include <optional>

namespace kova::app {

// The application's title: the caption of the exception handler's plain message windows.
inline constexpr const char* kTituloAplicacao = "Atualizador";

// The exit code when the arguments ask for one of these or are refused; empty
// when the window is to be shown.
std::optional<int> ExecutaSemJanela(int argc, char** argv);

}  // namespace kova::app

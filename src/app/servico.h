#pragma once
// The updater as its own service program: "/INSTALL" and "/UNINSTALL" register
// and remove the systemd unit. Nothing here needs Qt.
#include <optional>

namespace kova::app {

// The exit code when the arguments ask for one of these; empty otherwise.
std::optional<int> ExecutaComandoServico(int argc, char** argv);

}  // namespace kova::app

#pragma once
// The updater as its own service program: "/INSTALL" and "/UNINSTALL" register
// and remove the systemd unit. Nothing here needs Qt.
#include <chrono>
#include <optional>

#include "config/renovador.h"

namespace kova::app {

// How long a stop may take: the installer's bound and a margin for the file in hand.
std::chrono::seconds TempoDeParada(const config::Renovador& r);

// The exit code when the arguments ask for one of these; empty otherwise.
std::optional<int> ExecutaComandoServico(int argc, char** argv);

}  // namespace kova::app

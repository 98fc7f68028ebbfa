#pragma once
// The updater as its own service program: "/INSTALL" and "/UNINSTALL" register
// and remove the systemd unit. In a suite folder the unit is written whole; the
// packaged programs only configure the package's unit with the suite's folder
// (a drop-in) and enable it. Nothing here needs Qt.
#include <chrono>
#include <filesystem>

#include "config/renovador.h"
#include "platform/gerenciador_servicos.h"

namespace kova::app {

// The service manager as renovador.ini sets it, for this process's layout.
platform::GerenciadorServicos GerenciadorDoSistema(const config::Renovador& r);
// The program the service runs: this one, or the packaged renovadord.
std::filesystem::path ProgramaDoServico();

// "/INSTALL" (instala) or "/UNINSTALL": the exit code, with the outcome on
// standard output or the reason on standard error.
int ExecutaComandoServico(bool instala);

}  // namespace kova::app

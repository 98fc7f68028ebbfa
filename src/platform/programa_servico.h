#pragma once
// A program run by the system's service manager as a service of its own
// process (Windows: the service control manager's dispatcher, status and STOP
// control). systemd runs a service as a plain process: there this is never so.
#include <chrono>
#include <functional>
#include <string>

#include "platform/parada.h"

namespace kova::platform {

// When the service manager started this process: runs `corpo` as the service
// `nome` until it returns, reporting it running and then stopped with its exit
// code in `codigo`, and true. A stop asked for is handed to `corpo` through its
// PedidoParada; when `corpo` has not returned within `limiteParada` after it,
// the service is reported stopped and the process ends (exit code 1). False at
// once when no service manager started the process (a console, a script).
bool ExecutaComoServicoDoSistema(const std::string& nome, std::chrono::milliseconds limiteParada,
                                 const std::function<int(PedidoParada&)>& corpo, int& codigo);

}  // namespace kova::platform

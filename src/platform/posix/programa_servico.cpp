/*
 * Running as a system service is unavailable here, so the call always returns false and leaves the
 * exit code untouched.
 */
#include "platform/programa_servico.h"

namespace kova::platform {

bool ExecutaComoServicoDoSistema(const std::string&, std::chrono::milliseconds,
                                 const std::function<int(PedidoParada&)>&, int&) {
  return false;
}

}  // namespace kova::platform

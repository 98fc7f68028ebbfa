/*
 * Reads variables of the running process's environment through getenv for the Ambiente port.
 */
#include "platform/ambiente.h"

#include <cstdlib>

namespace kova::platform {

std::optional<std::string> AmbienteSistema::variavel(const std::string& nome) const {
  const char* v = std::getenv(nome.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

}  // namespace kova::platform

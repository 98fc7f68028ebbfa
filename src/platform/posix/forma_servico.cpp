/*
 * The POSIX forms of these helpers: console text passes unchanged, scripts run through /bin/sh,
 * and a short path is the path itself when it exists, else empty.
 */
#include "platform/forma_servico.h"

namespace kova::platform {

std::string CaminhoCurto(const std::filesystem::path& caminho) {
  std::error_code ec;
  return std::filesystem::exists(caminho, ec) ? caminho.string() : "";
}

std::vector<std::string> ComandoScript(const std::filesystem::path& script) { return {"/bin/sh", script.string()}; }

std::string SaidaDoConsole(const std::string& bytes) { return bytes; }

std::string TextoParaConsole(const std::string& utf8) { return utf8; }

}  // namespace kova::platform

/*
 * Reads the session's proxy variable (lower-case name first, upper-case when it is unset or empty)
 * and reduces it to a host and port, or nothing.
 */
#include "app/proxy_sistema.h"

namespace kova::app {

std::optional<ProxySistema> ProxyDoSistema(const platform::Ambiente& ambiente) {
  auto valor = ambiente.variavel("http_proxy");
  if (!valor || valor->empty()) valor = ambiente.variavel("HTTP_PROXY");
  if (!valor) return std::nullopt;
  std::string t = *valor;
  if (auto p = t.find("://"); p != std::string::npos) t.erase(0, p + 3);
  if (auto p = t.find('/'); p != std::string::npos) t.erase(p);
  // Credentials in the address are not a host name.
  if (auto p = t.rfind('@'); p != std::string::npos) t.erase(0, p + 1);
  const auto doisPontos = t.find(':');
  if (doisPontos == std::string::npos) return std::nullopt;
  return ProxySistema{t.substr(0, doisPontos), t.substr(doisPontos + 1, 1000)};
}

}  // namespace kova::app

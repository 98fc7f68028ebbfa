/*
 * Takes a proxy host and port from http_proxy, or from HTTP_PROXY when that is unset or empty, by
 * dropping the scheme, path and credentials.
 */
#include "platform/proxy_sessao.h"

namespace kova::platform {

std::optional<std::string> ProxyDaSessao(const Ambiente& ambiente) {
  auto valor = ambiente.variavel("http_proxy");
  if (!valor || valor->empty()) valor = ambiente.variavel("HTTP_PROXY");
  if (!valor || valor->empty()) return std::nullopt;
  std::string t = *valor;
  if (auto p = t.find("://"); p != std::string::npos) t.erase(0, p + 3);
  if (auto p = t.find('/'); p != std::string::npos) t.erase(p);
  // Credentials in the address are not a host name.
  if (auto p = t.rfind('@'); p != std::string::npos) t.erase(0, p + 1);
  return t;
}

}  // namespace kova::platform

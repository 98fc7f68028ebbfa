/*
 * Finds the current user's proxy in the Internet Settings key. There is none when the key is
 * missing, ProxyEnable is 0 or ProxyServer is absent. Otherwise the HTTP address is taken from
 * ProxyServer.
 */
#include "platform/proxy_sessao.h"

#include "platform/windows/registro.h"

namespace kova::platform {

namespace {

constexpr const char* kInternetSettings =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// "http=a:1;https=b:2" gives "a:1"; a single address is itself.
std::string EnderecoHttp(const std::string& servidor) {
  if (servidor.find('=') == std::string::npos) return servidor;
  // "https=b:2;http=a:1" skips the first entry and gives "a:1". A bare "http=" or a list with no
  // http entry gives an empty text.
  for (std::size_t inicio = 0; inicio <= servidor.size();) {
    std::size_t fim = servidor.find(';', inicio);
    if (fim == std::string::npos) fim = servidor.size();
    const std::string entrada = servidor.substr(inicio, fim - inicio);
    if (entrada.size() > 5 && entrada.compare(0, 5, "http=") == 0) return entrada.substr(5);
    inicio = fim + 1;
  }
  return {};
}

}  // namespace

std::optional<std::string> ProxyDaSessao(const Ambiente&) {
  if (!windows::ChaveExiste(kInternetSettings)) return std::nullopt;
  if (windows::LeDword(kInternetSettings, "ProxyEnable") == 0) return std::nullopt;
  const auto servidor = windows::LeTexto(kInternetSettings, "ProxyServer");
  if (!servidor) return std::nullopt;
  return EnderecoHttp(*servidor);
}

}  // namespace kova::platform

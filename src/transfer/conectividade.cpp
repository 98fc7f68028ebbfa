/*
 * Decides whether the machine is online. It first looks for a default route, and only when there
 * is none does it try a TCP connection to the download server. HostDaUrl takes the host and port
 * for that attempt out of a web address.
 */
#include "transfer/conectividade.h"

#include "platform/arquivos.h"
#include "platform/conversao.h"
#include "platform/rede.h"

namespace kova::transfer {

HostPorta HostDaUrl(const std::string& url) {
  std::string u = platform::Trim(url);
  // Port 80 unless the scheme is https. A port that is not a number becomes 0.
  HostPorta r{"", 80};
  auto esquema = u.find("://");
  if (esquema != std::string::npos) {
    if (platform::IguaisSemCaixa(u.substr(0, esquema), "https")) r.porta = 443;
    u = u.substr(esquema + 3);
  }
  u = u.substr(0, u.find_first_of("/?#"));
  auto arroba = u.rfind('@');
  // The last '@' ends any credentials, so "u@p@h" gives "h".
  if (arroba != std::string::npos) u = u.substr(arroba + 1);
  if (!u.empty() && u[0] == '[') {  // [IPv6]:port
    auto fim = u.find(']');
    r.host = u.substr(1, fim == std::string::npos ? std::string::npos : fim - 1);
    if (fim != std::string::npos && fim + 1 < u.size() && u[fim + 1] == ':')
      r.porta = platform::InteiroDe(u.substr(fim + 2)).value_or(0);
    return r;
  }
  auto dois = u.find(':');
  r.host = u.substr(0, dois);
  if (dois != std::string::npos) r.porta = platform::InteiroDe(u.substr(dois + 1)).value_or(0);
  return r;
}

bool EstaConectado(const std::string& servidorHTTP, const OpcoesConectividade& op) {
  if (platform::TemRotaPadrao(op.tabelaRotas)) return true;
  HostPorta hp = HostDaUrl(servidorHTTP);
  return platform::ConectaTcp(hp.host, hp.porta, op.esperaMs);
}

}  // namespace kova::transfer

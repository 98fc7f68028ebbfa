#pragma once
// Whether the machine is connected: first a default route, then a short TCP
// connection to the chosen download server.
#include <filesystem>
#include <string>

namespace kova::transfer {

struct OpcoesConectividade {
  std::filesystem::path tabelaRotas = "/proc/net/route";
  int esperaMs = 3000;  // the TCP attempt
};

// `servidorHTTP` is the chosen server's web base address ("http://host[:port]/...").
bool EstaConectado(const std::string& servidorHTTP, const OpcoesConectividade& op = {});

// Host and port of a web address; port 80 for http, 443 for https when absent.
struct HostPorta {
  std::string host;
  int porta = 0;
};
HostPorta HostDaUrl(const std::string& url);

}  // namespace kova::transfer

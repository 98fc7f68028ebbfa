#pragma once
// Network state: stand-in for InternetGetConnectedState and the Network List
// Manager.
#include <filesystem>
#include <string>
#include <vector>

namespace kova::platform {

// True when the routing table (the format of /proc/net/route) holds a default
// route (destination 0.0.0.0, mask 0.0.0.0) on an interface that is up.
bool TemRotaPadrao(const std::filesystem::path& tabela = "/proc/net/route");

// True when a TCP connection to `host`:`porta` opens within `esperaMs`.
bool ConectaTcp(const std::string& host, int porta, int esperaMs);

// This machine's name; empty when it cannot be read.
std::string NomeDoComputador();

// The IPv4 addresses that `nome` resolves to, in the resolver's order; empty
// when it does not resolve.
std::vector<std::string> EnderecosIPv4(const std::string& nome);

// A port on 127.0.0.1 that was free a moment ago (tests start servers on it).
int PortaLivreLocal();

}  // namespace kova::platform

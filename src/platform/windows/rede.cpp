/*
 * Answers network questions for the Windows port through Winsock and the IP helper API: whether a
 * default route sits on a live interface, whether a TCP connection to a host and port opens within
 * a wait, the machine's DNS host name, a name's IPv4 addresses and a free loopback port. Resolve
 * and PortaLivreLocal start Winsock before any resolver or socket call. Each test socket is held
 * by Socket, so it is closed on every return path and a successful check leaves no connection
 * open.
 */
#include "platform/rede.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/windows/sistema.h"

namespace kova::platform {

namespace {

// std::call_once runs the startup at most once per process, even when several threads resolve
// names at the same time.
void IniciaWinsock() {
  static std::once_flag uma;
  std::call_once(uma, [] {
    WSADATA d;
    ::WSAStartup(MAKEWORD(2, 2), &d);
  });
}

// Owns one socket and closes it on destruction, so the early returns in the callers need no
// cleanup.
struct Socket {
  SOCKET s;
  explicit Socket(SOCKET x) : s(x) {}
  ~Socket() {
    if (s != INVALID_SOCKET) ::closesocket(s);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
};

// Attempts one resolved address in non-blocking mode, so the wait is bounded by esperaMs rather
// than by the system's connect timeout.
bool ConectaEndereco(const addrinfo& a, int esperaMs) {
  Socket s(::socket(a.ai_family, a.ai_socktype, a.ai_protocol));
  if (s.s == INVALID_SOCKET) return false;
  u_long naoBloqueia = 1;
  ::ioctlsocket(s.s, FIONBIO, &naoBloqueia);
  if (::connect(s.s, a.ai_addr, static_cast<int>(a.ai_addrlen)) == 0) return true;
  // WSAEWOULDBLOCK only means the connect is still in progress; any other error fails this address
  // at once.
  if (::WSAGetLastError() != WSAEWOULDBLOCK) return false;
  WSAPOLLFD p{s.s, POLLOUT, 0};
  // Zero is a timeout and a negative result is a poll error; both count as failure.
  if (::WSAPoll(&p, 1, esperaMs) <= 0) return false;
  int erro = 0;
  int tam = sizeof erro;
  // Writability alone does not prove success, so SO_ERROR is read as well and must be zero.
  return (p.revents & POLLOUT) && ::getsockopt(s.s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&erro), &tam) == 0 &&
         erro == 0;
}

using Enderecos = std::unique_ptr<addrinfo, void(WSAAPI*)(addrinfo*)>;

// On resolver failure the list is null, and the callers' loops then run zero times.
Enderecos Resolve(const std::string& host, const char* servico, int familia) {
  IniciaWinsock();
  addrinfo dica{};
  dica.ai_family = familia;
  dica.ai_socktype = SOCK_STREAM;
  addrinfo* lista = nullptr;
  // The SOCK_STREAM hint keeps one entry per address instead of one per socket type.
  if (::getaddrinfo(host.c_str(), servico, &dica, &lista) != 0) lista = nullptr;
  return Enderecos(lista, ::freeaddrinfo);
}

}  // namespace

// The system's own routing table: a default route (0.0.0.0/0) on an interface
// that is up. The file argument names the Linux table and has no use here.
bool TemRotaPadrao(const std::filesystem::path&) {
  ULONG tamanho = 0;
  // The first call passes no buffer to learn the size needed; any other result, such as an empty
  // table, counts as no route.
  if (::GetIpForwardTable(nullptr, &tamanho, FALSE) != ERROR_INSUFFICIENT_BUFFER) return false;
  std::vector<unsigned char> buf(tamanho);
  auto* tabela = reinterpret_cast<MIB_IPFORWARDTABLE*>(buf.data());
  if (::GetIpForwardTable(tabela, &tamanho, FALSE) != NO_ERROR) return false;
  for (DWORD i = 0; i < tabela->dwNumEntries; ++i) {
    const auto& r = tabela->table[i];
    if (r.dwForwardDest != 0 || r.dwForwardMask != 0) continue;
    MIB_IFROW iface{};
    iface.dwIndex = r.dwForwardIfIndex;
    // Connected and operational are the states at or above IF_OPER_STATUS_CONNECTED, so a route on
    // a disconnected interface is skipped.
    if (::GetIfEntry(&iface) == NO_ERROR && iface.dwOperStatus >= IF_OPER_STATUS_CONNECTED) return true;
  }
  return false;
}

bool ConectaTcp(const std::string& host, int porta, int esperaMs) {
  // Ports outside 1 to 65535 are refused before any lookup, and port 443 reaches the resolver as
  // the service string "443".
  if (host.empty() || porta <= 0 || porta > 65535) return false;
  const auto lista = Resolve(host, std::to_string(porta).c_str(), AF_UNSPEC);
  // Addresses are tried in the resolver's order and each one gets the full wait, so three
  // unreachable addresses can take three times esperaMs.
  for (addrinfo* a = lista.get(); a; a = a->ai_next)
    if (ConectaEndereco(*a, esperaMs)) return true;
  return false;
}

std::string NomeDoComputador() {
  wchar_t nome[256];
  DWORD n = 256;
  // n goes in as the buffer's 256 characters and comes back as the name's length without the
  // terminator; any failure, including a longer name, gives an empty string.
  if (!::GetComputerNameExW(ComputerNameDnsHostname, nome, &n)) return "";
  return windows::Estreito(std::wstring_view(nome, n));
}

std::vector<std::string> EnderecosIPv4(const std::string& nome) {
  std::vector<std::string> r;
  if (nome.empty()) return r;
  const auto lista = Resolve(nome, nullptr, AF_INET);
  for (addrinfo* a = lista.get(); a; a = a->ai_next) {
    char texto[INET_ADDRSTRLEN] = {};
    // The AF_INET hint makes every entry an IPv4 address, which is what makes this cast valid;
    // duplicates are kept as the resolver returns them.
    auto* in = reinterpret_cast<sockaddr_in*>(a->ai_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, texto, sizeof texto)) r.emplace_back(texto);
  }
  return r;
}

int PortaLivreLocal() {
  IniciaWinsock();
  Socket s(::socket(AF_INET, SOCK_STREAM, 0));
  if (s.s == INVALID_SOCKET) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port zero lets the system choose a free port on 127.0.0.1.
  if (::bind(s.s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 0;
  int tam = sizeof a;
  if (::getsockname(s.s, reinterpret_cast<sockaddr*>(&a), &tam) != 0) return 0;
  // The socket closes on return, so the port is given back to the system and not reserved.
  return ntohs(a.sin_port);
}

}  // namespace kova::platform

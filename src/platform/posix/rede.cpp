/*
 * Network probes: a default route in a route table file, a TCP connection within a time limit, the
 * host name, IPv4 addresses and a free loopback port. Socket closes its descriptor on every
 * return, and unique_ptr with freeaddrinfo releases each getaddrinfo list.
 */
#include "platform/rede.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

namespace kova::platform {

namespace {

// Matches the kernel's RTF_UP route flag, set for routes that are up.
constexpr unsigned kRtfUp = 0x1;

struct Socket {
  int fd;
  explicit Socket(int f) : fd(f) {}
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
};

// Uses a non-blocking connect, so an immediate success counts at once. Otherwise poll waits up to
// esperaMs for writability, and SO_ERROR then tells whether the connection was made.
bool ConectaEndereco(const addrinfo& a, int esperaMs) {
  Socket s(::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol));
  if (s.fd < 0) return false;
  if (::connect(s.fd, a.ai_addr, a.ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd p{s.fd, POLLOUT, 0};
  int n;
  do {
    n = ::poll(&p, 1, esperaMs);
  } while (n < 0 && errno == EINTR);
  // 0 means the time ran out, below 0 that poll failed.
  if (n <= 0) return false;
  int erro = 0;
  socklen_t tam = sizeof erro;
  return ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &erro, &tam) == 0 && erro == 0;
}

}  // namespace

bool TemRotaPadrao(const std::filesystem::path& tabela) {
  std::ifstream f(tabela);
  std::string linha;
  std::getline(f, linha);  // column titles
  while (std::getline(f, linha)) {
    std::istringstream in(linha);
    std::string iface, destino, gateway, flags, refcnt, uso, metrica, mascara;
    if (!(in >> iface >> destino >> gateway >> flags >> refcnt >> uso >> metrica >> mascara)) continue;
    unsigned long fl = std::strtoul(flags.c_str(), nullptr, 16);
    // A default route has destination and mask 0, both read as hex, and flags with the up bit set;
    // e.g. flags "0003" include it. Loopback routes are skipped.
    if (iface != "lo" && std::strtoul(destino.c_str(), nullptr, 16) == 0 &&
        std::strtoul(mascara.c_str(), nullptr, 16) == 0 && (fl & kRtfUp))
      return true;
  }
  return false;
}

bool ConectaTcp(const std::string& host, int porta, int esperaMs) {
  if (host.empty() || porta <= 0 || porta > 65535) return false;
  addrinfo dica{};
  dica.ai_family = AF_UNSPEC;
  dica.ai_socktype = SOCK_STREAM;
  addrinfo* lista = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(porta).c_str(), &dica, &lista) != 0) return false;
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> guarda(lista, ::freeaddrinfo);
  // Each resolved address is tried in turn, each with the full wait, until one connects.
  for (addrinfo* a = lista; a; a = a->ai_next)
    if (ConectaEndereco(*a, esperaMs)) return true;
  return false;
}

std::string NomeDoComputador() {
  char nome[256] = {};
  // Passing one byte less than the buffer keeps a terminating zero even if the name is cut short.
  if (::gethostname(nome, sizeof nome - 1) != 0) return "";
  return nome;
}

std::vector<std::string> EnderecosIPv4(const std::string& nome) {
  std::vector<std::string> r;
  if (nome.empty()) return r;
  addrinfo dica{};
  dica.ai_family = AF_INET;
  dica.ai_socktype = SOCK_STREAM;  // one entry per address
  addrinfo* lista = nullptr;
  if (::getaddrinfo(nome.c_str(), nullptr, &dica, &lista) != 0) return r;
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> guarda(lista, ::freeaddrinfo);
  for (addrinfo* a = lista; a; a = a->ai_next) {
    char texto[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, texto, sizeof texto)) r.emplace_back(texto);
  }
  return r;
}

int PortaLivreLocal() {
  Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (s.fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  // Port 0 lets the kernel choose a free port, read back with getsockname. The socket closes on
  // return, so the port is free again only as a probe.
  if (::bind(s.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 0;
  socklen_t tam = sizeof a;
  if (::getsockname(s.fd, reinterpret_cast<sockaddr*>(&a), &tam) != 0) return 0;
  return ntohs(a.sin_port);
}

}  // namespace kova::platform

/*
 * Tests the connectivity check against route tables written in the Linux route-table layout, with
 * an HTTP test server for the fallback, and the host and port taken from URLs.
 */
#include "transfer/conectividade.h"

#include <gtest/gtest.h>

#include "platform/rede.h"
#include "temp_dir.h"
#include "transfer_servidores.h"

namespace kova::transfer {
namespace {

// Header row of the table; each test appends its rows after it.
const char* kCabecalho = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(Conectividade, RotaPadraoBastaSemPerguntarAoServidor) {
  testes::PastaTemp p;
  // This table differs from the next test's only in the flags of the first row, 0003 here and 0002
  // there.
  auto rotas = p.escreve("route", std::string(kCabecalho) +
                                      "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                      "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n");
  // The server's name does not resolve: only the route can have answered.
  EXPECT_TRUE(EstaConectado("http://servidor.invalid/web/", {rotas, 200}));
}

TEST(Conectividade, SemRotaPadraoPerguntaAoServidor) {
  testes::PastaTemp p, raiz;
  // A default route that is down and a route of a network: neither counts.
  auto rotas = p.escreve("route", std::string(kCabecalho) +
                                      "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
                                      "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n");
  EXPECT_FALSE(platform::TemRotaPadrao(rotas));
  testes::ServidorHttpTeste servidor(raiz.caminho());
  // With no usable route the answer comes from reaching the server: a live test server counts as
  // connected.
  EXPECT_TRUE(EstaConectado(servidor.base() + "web/", {rotas, 2000}));
  // A free local port has nothing listening, so the server check fails.
  EXPECT_FALSE(EstaConectado("http://127.0.0.1:" + std::to_string(platform::PortaLivreLocal()) + "/", {rotas, 2000}));
  // An empty URL with a route file that does not exist gives false.
  EXPECT_FALSE(EstaConectado("", {p / "sem_tabela", 200}));
}

TEST(Conectividade, HostEPortaDaUrl) {
  struct Caso {
    const char* url;
    const char* host;
    int porta;
  } casos[] = {
      {"http://downloads.exemplo.com.br/web/", "downloads.exemplo.com.br", 80},
      {"https://exemplo.com.br/", "exemplo.com.br", 443},
      {"http://127.0.0.1:8080/x", "127.0.0.1", 8080},
      {"HTTP://u:s@h:81", "h", 81},
      {"http://[::1]:8000/", "::1", 8000},
      {"exemplo.com", "exemplo.com", 80},
  };
  // The cases cover an uppercase scheme, user and password before the host, brackets around IPv6
  // and no scheme at all; a missing port follows the scheme, 80 when there is none.
  for (auto& c : casos) {
    auto hp = HostDaUrl(c.url);
    EXPECT_EQ(hp.host, c.host) << c.url;
    EXPECT_EQ(hp.porta, c.porta) << c.url;
  }
}

}  // namespace
}  // namespace kova::transfer

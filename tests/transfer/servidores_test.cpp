/*
 * Checks which server account ContaPorHost returns for an FTP host, and how OpcoesDe turns the
 * read timeout in seconds into milliseconds. The uppercase "FTP2.P" still picks the secondary
 * server, and any other host, even an empty one, gets the primary. Escolhido(0) and Escolhido(3)
 * must return the fields themselves, not copies.
 */
#include "transfer/servidores.h"

#include <gtest/gtest.h>

namespace kova::transfer {
namespace {

TEST(Servidores, PastaEContaPeloHostFtp) {
  ServidoresDownload s;
  s.primario = {"http://p/web/", "ftp.p", 21, "u1", "s1"};
  s.secundario = {"http://s/", "ftp2.p", 2121, "u2", "s2"};
  auto sec = ContaPorHost(s, "FTP2.P");
  EXPECT_EQ(sec.pastaBase, "/contabilidade/");
  EXPECT_EQ(sec.usuario, "u2");
  EXPECT_EQ(sec.porta, 2121);
  // any other host is the primary server
  for (auto host : {"ftp.p", "outro.host", ""}) {
    auto pri = ContaPorHost(s, host);
    EXPECT_EQ(pri.pastaBase, "/Web/contabilidade/") << host;
    EXPECT_EQ(pri.senha, "s1") << host;
  }
  EXPECT_EQ(&s.Escolhido(0), &s.primario);
  EXPECT_EQ(&s.Escolhido(3), &s.secundario);
}

TEST(Servidores, TempoLimiteDeLeituraDoRenovadorIni) {
  config::Renovador r;
  EXPECT_EQ(OpcoesDe(r).tempoLimiteLeituraMs, 300 * 1000);
  r.TRANSFERENCIA.TempoLimiteLeitura = 5;
  EXPECT_EQ(OpcoesDe(r).tempoLimiteLeituraMs, 5000);
  // Zero behaves like an unset value: the 300-second default, not a zero-millisecond limit.
  r.TRANSFERENCIA.TempoLimiteLeitura = 0;
  EXPECT_EQ(OpcoesDe(r).tempoLimiteLeituraMs, 300 * 1000);
}

}  // namespace
}  // namespace kova::transfer

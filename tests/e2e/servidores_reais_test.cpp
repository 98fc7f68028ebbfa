// End-to-end against the servers makers and offices really run, as Debian
// packages them: nginx publishing, an authenticating squid in between, vsftpd
// for FTP. Each is started on 127.0.0.1 with its own configuration.
#include <unistd.h>

#include <algorithm>

#include "cenario.h"
#include "platform/processo.h"

namespace kova::testes {
namespace {

namespace fs = std::filesystem;

bool Contem(const std::vector<std::string>& linhas, const std::string& linha) {
  return std::find(linhas.begin(), linhas.end(), linha) != linhas.end();
}

class ServidoresReais : public Cenario {
 protected:
  void PublicaNoNginx() {
    nginx = std::make_unique<NginxTeste>(servidor.caminho());
    renovador.SERVIDOR1.HTTP = nginx->base() + "web/";
    RecriaServicos();
  }
  std::unique_ptr<NginxTeste> nginx;
};

// Another client of the office fetched the files first; squid keeps them fresh
// for an hour. A newer publication still reaches the installation: the catalog
// is asked fresh, and the archive squid serves from memory fails its hash and
// is fetched once more.
TEST_F(ServidoresReais, NginxPorTrasDoSquidComCopiasGuardadas) {
  if (!ProgramaInstalado("/usr/sbin/nginx") || !ProgramaInstalado("/usr/sbin/squid"))
    GTEST_SKIP() << "nginx ou squid ausente (scripts/install-deps.sh)";
  PublicaNoNginx();
  SquidTeste squid("kova", "s3nha");
  e.proxy = {"127.0.0.1", std::to_string(squid.porta()), "kova", "s3nha", false};
  const auto buscaPeloEscritorio = [&](const std::string& nome) {
    const auto r = platform::ExecutaCapturando({"curl", "-s", "-f", "-o", "/dev/null", "-x",
                                                "http://kova:s3nha@127.0.0.1:" + std::to_string(squid.porta()),
                                                renovador.SERVIDOR1.HTTP + "contabilidade/kova8zip/" + nome});
    ASSERT_TRUE(r.iniciado && r.termino.normal && r.termino.codigo == 0) << r.saida;
  };
  Publica({{"a.exe", "2.0.0.0"}});
  Local({"a.exe", "1.0.0.0"});
  buscaPeloEscritorio("versao.zip");
  buscaPeloEscritorio("a.zip");
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  ASSERT_EQ(VersaoLocal("a.exe"), "2.0.0.0");

  Publica({{"a.exe", "3.0.0.0"}});
  ui.historico.clear();
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(VersaoLocal("a.exe"), "3.0.0.0");
  EXPECT_TRUE(Contem(ui.historico, install::TextoCopiaNova("a.zip")));
  EXPECT_EQ(ui.historico.at(ui.historico.size() - 2), install::kFimAtualizacao);
  const auto r = squid.resultados();
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const std::string& l) {
    return l.rfind("TCP_MEM_HIT/200 ", 0) == 0 && l.ends_with("/a.zip");
  })) << ::testing::PrintToString(r);

  // A wrong password is the proxy's refusal, in Portuguese.
  e.proxy.senha = "errada";
  ui.historico.clear();
  EXPECT_FALSE(at->VerificaAtualizacoes(true));
  EXPECT_NE(ui.historico.at(ui.historico.size() - 2)
                .find("O servidor proxy 127.0.0.1:" + std::to_string(squid.porta()) +
                      " recusou o acesso: confira o usuário e a senha do proxy (HTTP 407)"),
            std::string::npos)
      << ui.historico.at(ui.historico.size() - 2);
}

// FTP from vsftpd, in passive and then active mode.
TEST_F(ServidoresReais, VsftpdPassivoEAtivo) {
  if (!ProgramaInstalado("/usr/sbin/vsftpd") || ::geteuid() != 0)
    GTEST_SKIP() << "vsftpd ausente ou sem root (scripts/install-deps.sh; o login anônimo precisa de chroot)";
  fs::permissions(servidor.caminho(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
  VsftpdTeste ftp(servidor.caminho());
  UsaFtp(ftp.porta(), "anonymous", "kova@");
  Local({"a.exe", "1.0.0.0"});
  for (const bool passivo : {true, false}) {
    SCOPED_TRACE(passivo ? "passivo" : "ativo");
    const std::string versao = passivo ? "2.0.0.0" : "3.0.0.0";
    Publica({{"a.exe", versao}});
    e.configuracao.passivo = passivo;
    ui.historico.clear();
    EXPECT_TRUE(at->VerificaAtualizacoes(true)) << ::testing::PrintToString(ui.historico);
    EXPECT_EQ(VersaoLocal("a.exe"), versao);
  }
}

}  // namespace
}  // namespace kova::testes

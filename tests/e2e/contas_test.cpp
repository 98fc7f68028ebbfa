// End-to-end: "renovador --agendado" as root beside other accounts of the same
// machine, as a shared file server has them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "agendado.h"
#include "ipc_teste.h"
#include "platform/processo.h"
#include "platform/trava.h"
#include "publicacao.h"
#include "temp_dir.h"
#include "transfer_servidores.h"

namespace kova::testes {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const std::string kSemServidor = "http://127.0.0.1:1/web/";

class Contas : public Agendado {
 protected:
  void SetUp() override {
    Agendado::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "precisa de root para rodar como outro usuário";
  }
  // `argv` run as nobody in the installation folder.
  platform::Resultado ComoNobody(std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    return platform::ExecutaCapturando(argv, inst.caminho().string());
  }
  // The installation (and the folders above it) open to nobody.
  void EntregaANobody() {
    fs::permissions(inst.caminho().parent_path(), fs::perms::others_exec, fs::perm_options::add);
    for (const auto& e : fs::recursive_directory_iterator(inst.caminho()))
      ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(inst.caminho().c_str(), kNobody, kNobody), 0);
  }
};

// The server program's window opened in a login session (XDG_RUNTIME_DIR set)
// is found by a run in a service's environment (none): the server program is
// not replaced while it reports users.
TEST_F(Contas, ProgramaServidorDeOutraSessaoComUsuariosNaoESubstituido) {
  PastaMensagensTemp mensagens;
  publicados.push_back({"kovaservidor.exe", "2.0.0.0"});
  Publica();
  inst.escreve("kovaservidor.exe", BytesDoModulo({"kovaservidor.exe", "1.0.0.0"}));
  ServidorHttpTeste http(servidor.caminho());
  ::setenv("XDG_RUNTIME_DIR", (inst / "sessao").c_str(), 1);
  ParMensagens servidorConexoes("kova-servidor-conexoes", {"--usuarios", "3"}, "TfKOVAServidor");
  ::unsetenv("XDG_RUNTIME_DIR");
  const auto r = Executa(http.base() + "web/");
  EXPECT_EQ(r.termino.codigo, 1) << r.saida;
  EXPECT_NE(r.saida.find("Existem (3) usuários conectados ao sistema!"), std::string::npos) << r.saida;
  EXPECT_EQ(PastaTemp::le(inst / "kovaservidor.exe"), BytesDoModulo({"kovaservidor.exe", "1.0.0.0"}));
}

// The state file that root's service keeps private stops another account's
// run, which neither reads it as empty nor rewrites it.
TEST_F(Contas, EstadoIlegivelParaOutraContaParaAExecucao) {
  EntregaANobody();
  const std::string estado = "[CATALOGO]\r\nSerie=1700000000\r\n[ARMAZENAMENTO]\r\nPendente=1\r\n";
  inst.escreve("renovador.estado", estado);
  ::chown((inst / "renovador.estado").c_str(), 0, 0);
  fs::permissions(inst / "renovador.estado", fs::perms(0600));
  escreveRenovador(kSemServidor);
  ::chown((inst / "renovador.ini").c_str(), kNobody, kNobody);
  const auto r = ComoNobody({(inst / "renovador").string(), "--agendado"});
  EXPECT_EQ(r.termino.codigo, 1) << r.saida;
  EXPECT_NE(r.saida.find("Não foi possível ler o arquivo " + (inst / "renovador.estado").string()), std::string::npos)
      << r.saida;
  EXPECT_EQ(PastaTemp::le(inst / "renovador.estado"), estado);
  struct stat st {};
  ASSERT_EQ(::stat((inst / "renovador.estado").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
}

// A check that never reaches a server touches no "_old" file that the
// updater did not set aside itself (the terminals' updater keeps its own).
TEST_F(Contas, CopiasAlheiasFicamComoEstao) {
  const char* alheias[] = {"KOVA.INI_old", "manual.txt_old", "KOVA_8/ESQUEMA/TABELAS.XML_old", "ausente.exe_old"};
  inst.escreve("manual.txt", "manual novo");
  inst.escreve("KOVA_8/ESQUEMA/TABELAS.XML", "tabelas");
  for (const char* a : alheias) inst.escreve(a, std::string("cópia de ") + a);
  const auto r = Executa(kSemServidor);
  EXPECT_EQ(r.termino.codigo, 1) << r.saida;
  for (const char* a : alheias) EXPECT_EQ(PastaTemp::le(inst / a), std::string("cópia de ") + a) << a;
  EXPECT_FALSE(fs::exists(inst / "ausente.exe"));
  EXPECT_EQ(PastaTemp::le(inst / "manual.txt"), "manual novo");
}

// Another account that may not write the installation cannot hold its lock,
// so it blocks no run; the lock file follows the folder's owner and group.
TEST_F(Contas, SoQuemGravaAInstalacaoSeguraATrava) {
  ServidorHttpTeste http(servidor.caminho());
  fs::permissions(inst.caminho(), fs::perms(0755));
  struct Caso {
    const char* nome;
    mode_t modoPasta;
    mode_t modoTrava;
  };
  for (const Caso& c : {Caso{"trava antiga 0644", 0755, 0600}, Caso{"pasta do grupo", 02775, 0660}}) {
    SCOPED_TRACE(c.nome);
    inst.escreve("renovador.trava", "");
    fs::permissions(inst / "renovador.trava", fs::perms(0644));
    ::chown(inst.caminho().c_str(), 0, kNobody);
    ::chmod(inst.caminho().c_str(), c.modoPasta);
    ASSERT_TRUE(platform::TravaArquivo::Tenta(inst / "renovador.trava"));
    struct stat st {};
    ASSERT_EQ(::stat((inst / "renovador.trava").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.modoTrava);
    EXPECT_EQ(st.st_gid, kNobody);
  }
  // nobody outside the group: it cannot open the lock, not even to share it.
  ::chown(inst.caminho().c_str(), 0, 0);
  ::chmod(inst.caminho().c_str(), 0755);
  inst.escreve("renovador.trava", "");
  fs::permissions(inst / "renovador.trava", fs::perms(0644));
  ASSERT_TRUE(platform::TravaArquivo::Tenta(inst / "renovador.trava"));
  fs::permissions(inst.caminho().parent_path(), fs::perms::others_exec, fs::perm_options::add);
  platform::Processo segura =
      platform::IniciaProcesso({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                "/usr/bin/flock", "-s", (inst / "renovador.trava").string(), "/bin/sleep", "30"});
  const auto r = Executa(http.base() + "web/");
  EXPECT_EQ(r.termino.codigo, 0) << r.saida;
  EXPECT_TRUE(segura.Terminou());
  segura.Espera();
}

// A settings or state file replaced by a folder or a pipe stops the run with
// an error naming it, never with an allocation on its "size".
TEST_F(Contas, ArquivoQueNaoEComumParaAExecucaoComSeuNome) {
  for (const char* nome : {"renovador.estado", "KOVA.INI", "downloadftp.ini", "renovador.ini"}) {
    for (const bool pipe : {false, true}) {
      SCOPED_TRACE(std::string(nome) + (pipe ? " pipe" : " pasta"));
      escreveRenovador(kSemServidor);
      const std::string antes = PastaTemp::le(inst / nome);
      fs::remove(inst / nome);
      if (pipe)
        ASSERT_EQ(::mkfifo((inst / nome).c_str(), 0644), 0);
      else
        fs::create_directory(inst / nome);
      const auto r =
          platform::ExecutaCapturando({(inst / "renovador").string(), "--agendado"}, inst.caminho().string());
      EXPECT_NE(r.termino.codigo, 0) << r.saida;
      EXPECT_NE(r.saida.find((inst / nome).string() + " não é um arquivo comum"), std::string::npos) << r.saida;
      EXPECT_EQ(r.saida.find("bad_alloc"), std::string::npos) << r.saida;
      fs::remove(inst / nome);
      if (!antes.empty()) inst.escreve(nome, antes);
    }
  }
}

}  // namespace
}  // namespace kova::testes

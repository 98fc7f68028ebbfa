// End-to-end: "renovador --agendado" as root beside other accounts of the same
// machine, as a shared file server has them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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

// What the rule for root says about `alvo`: owner and mode as found, and the fix.
std::string Recusa(const fs::path& alvo, bool deNobody) {
  struct stat st {};
  EXPECT_EQ(::stat(alvo.c_str(), &st), 0) << alvo;
  char modo[8];
  std::snprintf(modo, sizeof modo, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  const bool pasta = S_ISDIR(st.st_mode);
  const std::string palavra = "'" + alvo.string() + "'";
  return (pasta ? "A pasta " : "O arquivo ") + alvo.string() + " (dono " +
         (deNobody ? "nobody (uid 65534)" : "root (uid 0)") + ", modo " + modo + ") pode ser " +
         (pasta ? "alterada" : "alterado") +
         " por outras contas. Corrija com: " + (deNobody ? "chown root " + palavra : "chmod go-w " + palavra);
}

// Run as root, nothing goes on while another account could change the program,
// renovador.ini (its commands are run), the folder they are in, or the folder a
// link there leads to: the run ends at once naming each one, with the owner and
// mode found and the commands that fix it. Put right, the run goes on.
TEST_F(Contas, ComoRootRecusaOQueOutraContaPodeAlterar) {
  ServidorHttpTeste http(servidor.caminho());
  escreveRenovador(http.base() + "web/");
  PastaTemp aux;
  const fs::path fora = aux / "fora";
  // Below the installation; empty: the installation folder.
  for (const char* objeto : {"renovador", "renovador.ini", "", "link"}) {
    for (const char* mudanca : {"g+w", "o+w", "nobody"}) {
      SCOPED_TRACE(std::string(*objeto ? objeto : "pasta") + " " + mudanca);
      fs::path alvo = *objeto ? inst / objeto : inst.caminho();
      if (std::string(objeto) == "link") {
        // renovador.ini as a link to a file in a folder of its own.
        fs::create_directories(fora);
        fs::rename(inst / "renovador.ini", fora / "renovador.ini");
        fs::create_symlink(fora / "renovador.ini", inst / "renovador.ini");
        alvo = fora;
      }
      struct stat antes {};
      ASSERT_EQ(::stat(alvo.c_str(), &antes), 0);
      const std::string m = mudanca;
      if (m == "nobody")
        ASSERT_EQ(::chown(alvo.c_str(), kNobody, kNobody), 0);
      else
        ASSERT_EQ(::chmod(alvo.c_str(), (antes.st_mode & 07777) | (m == "g+w" ? S_IWGRP : S_IWOTH)), 0);
      const std::string esperado = Recusa(alvo, m == "nobody");
      const auto r =
          platform::ExecutaCapturando({(inst / "renovador").string(), "--agendado"}, inst.caminho().string());
      EXPECT_EQ(r.termino.codigo, 1) << r.saida;
      EXPECT_NE(r.saida.find("O atualizador roda com direitos de administrador e não continua"), std::string::npos)
          << r.saida;
      EXPECT_NE(r.saida.find(esperado), std::string::npos) << esperado << "\n" << r.saida;
      EXPECT_EQ(r.saida.find("Baixando"), std::string::npos) << r.saida;
      EXPECT_TRUE(Historicos().empty());
      ASSERT_EQ(::chown(alvo.c_str(), 0, 0), 0);
      ASSERT_EQ(::chmod(alvo.c_str(), antes.st_mode & 07777), 0);
      if (std::string(objeto) == "link") {
        fs::remove(inst / "renovador.ini");
        fs::rename(fora / "renovador.ini", inst / "renovador.ini");
      }
    }
  }
  EXPECT_EQ(PastaTemp::le(inst / "modulo.exe"), BytesDoModulo({"modulo.exe", "1.0.0.0"}));
  const auto r = Executa(http.base() + "web/");
  EXPECT_EQ(r.termino.codigo, 0) << r.saida;
  EXPECT_EQ(PastaTemp::le(inst / "modulo.exe"), BytesDoModulo({"modulo.exe", "2.0.0.0"}));
}

// Every mode that root runs unattended refuses the same way, before it does
// anything: the service does not start, /INSTALL writes no unit and /UNINSTALL
// runs no command of renovador.ini.
TEST_F(Contas, ComoRootTodosOsModosRecusam) {
  PastaTemp aux;
  inst.escreve("renovador.ini", "[SERVICO]\r\nGerenciador=" + (aux / "gerenciador").string() +
                                    "\r\nPastaUnidades=" + (aux / "unidades").string() + "\r\n");
  const auto gerenciador =
      aux.escreve("gerenciador", "#!/bin/sh\necho \"$@\" >> '" + (aux / "pedidos").string() + "'\n");
  ::chmod(gerenciador.c_str(), 0755);
  fs::create_directories(aux / "unidades");
  ::chmod(inst.caminho().c_str(), 0770);
  const std::string esperado = Recusa(inst.caminho(), false);
  for (const char* modo : {"--servico", "/INSTALL", "/UNINSTALL"}) {
    SCOPED_TRACE(modo);
    // A service that was not refused is ended once it has written its first history.
    const auto r = std::string(modo) == "--servico"
                       ? ExecutaServico("2024-02-05 08:30", [&] { return !Historicos().empty(); })
                       : platform::ExecutaCapturando({(inst / "renovador").string(), modo}, inst.caminho().string());
    EXPECT_TRUE(r.termino.normal);
    EXPECT_EQ(r.termino.codigo, 1) << r.saida;
    EXPECT_NE(r.saida.find(esperado), std::string::npos) << r.saida;
  }
  EXPECT_TRUE(fs::is_empty(aux / "unidades"));
  EXPECT_FALSE(fs::exists(aux / "pedidos"));
  EXPECT_TRUE(Historicos().empty());
}

// Another account's run is not this rule's business: nobody's own installation,
// which root would refuse, is checked as usual.
TEST_F(Contas, OutraContaNaoERecusadaPelaRegraDeRoot) {
  ServidorHttpTeste http(servidor.caminho());
  escreveRenovador(http.base() + "web/");
  EntregaANobody();
  const auto r = ComoNobody({(inst / "renovador").string(), "--agendado"});
  EXPECT_EQ(r.saida.find("direitos de administrador"), std::string::npos) << r.saida;
  EXPECT_NE(r.saida.find("Existe 1 Arquivo Disponível para Atualização"), std::string::npos) << r.saida;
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

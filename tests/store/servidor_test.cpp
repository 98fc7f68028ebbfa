// The store over TCP against the Firebird server of scripts/servers.sh.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "catalog/versao_local.h"
#include "errors/erro.h"
#include "pe/gera_pe.h"
#include "platform/rede.h"
#include "store/base_dados.h"
#include "store/fd_scripts.h"
#include "store/salva_arquivos.h"
#include "store_teste.h"

namespace kova::testes {
namespace {

// Each test talks to a real server given by the environment and uses a freshly named account that
// has no rights, so the store must grant them on its own.
class ServidorTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    PreparaFirebirdEmbutido();
    servidor = ServidorDoAmbiente();
    // Every other member assumes a server, so a test is skipped as a whole when there is none.
    if (!servidor) GTEST_SKIP() << "sem servidor Firebird de teste (KOVA_FB_HOST etc.; scripts/servers.sh)";
    pasta = std::make_unique<PastaServidor>(*servidor);
    conta = NomeUnico("KT");
    // This removes any account left under that name, so creation always starts from nothing.
    RemoveConta();
  }
  void TearDown() override {
    // GoogleTest still runs TearDown after a skip in SetUp, and then servidor is empty.
    if (servidor) RemoveConta();
  }
  void RemoveConta() {
    try {
      store::fb::Servico s(servidor->servidor(), servidor->usuarioAdmin, servidor->senhaAdmin);
      s.removeUsuario(conta);
    } catch (const errors::ErroFirebird&) {
      // not there
    }
  }
  std::vector<std::string> usuarios() {
    store::fb::Servico s(servidor->servidor(), servidor->usuarioAdmin, servidor->senhaAdmin);
    return s.usuarios();
  }
  store::ContextoTdm contexto(const std::string& servidorPorta) {
    store::ContextoTdm c;
    // servidorPorta is captured by value because Tdm calls this lambda long after contexto
    // returns. The result has the form "server:folder/".
    c.caminhoTB = [this, servidorPorta] { return servidorPorta + ":" + pasta->caminho().string() + "/"; };
    c.pastaPrograma = prog.comBarra();
    c.ambiente = &ambiente;
    c.ui = &ui;
    // A fresh account each time: no rights on the server, as on a new installation.
    c.banco.Usuario = conta;
    c.banco.Senha = servidor->senhaConta;
    c.banco.UsuarioAdministrador = servidor->usuarioAdmin;
    c.banco.SenhaAdministrador = servidor->senhaAdmin;
    return c;
  }

  // The store in the server's folder given as a plain path; `servidorLocal`
  // is the server of this machine tried for it.
  store::ContextoTdm contextoCaminhoSimples(const std::string& servidorLocal) {
    store::ContextoTdm c = contexto(servidor->servidor());
    // The path has no server prefix, so which engine opens it depends on ServidorLocal.
    c.caminhoTB = [this] { return pasta->caminho().string() + "/"; };
    c.banco.ServidorLocal = servidorLocal;
    return c;
  }
  std::string bancoNoServidor() const {
    // This is the name that the store should end up using when it goes through the local server.
    return servidor->servidor() + ":" + (pasta->caminho() / "TABEXE.FDB").string();
  }
  store::fb::Anexo abreComoAdministrador() {
    return store::fb::Anexo::conecta({bancoNoServidor(), servidor->usuarioAdmin, servidor->senhaAdmin, "WIN1252", 3});
  }
  catalog::RegistroCatalogo modulo(const std::string& nome, const char* versao) {
    ferramentas::GravaPE(suite / nome, ferramentas::VersaoDeTexto(versao), false, 1000);
    catalog::RegistroCatalogo r;
    r.ARQUIVO = nome;
    r.VERSAO = std::stod(catalog::SemSeparadores(versao));
    return r;
  }
  bool salva(store::Tdm& dm, const catalog::RegistroCatalogo& r) {
    return dm.salvaNoBancoEXE((suite / r.ARQUIVO).string(), r.ARQUIVO, r);
  }

  std::optional<ServidorFirebird> servidor;
  PastaTemp suite;
  std::unique_ptr<PastaServidor> pasta;
  std::string conta;
  PastaTemp prog;
  FakeUI ui;
  platform::AmbienteFixo ambiente;
};

TEST_F(ServidorTeste, PrimeiraExecucaoNumServidorNovoCriaUmBancoUtilizavel) {
  store::Tdm dm(contexto(servidor->servidor()));
  // The first connection on a new server creates both TABEXE.FDB and the suite account.
  dm.conexaoTabEXE();
  EXPECT_TRUE(dm.conexaoOK());
  EXPECT_TRUE(std::filesystem::exists(pasta->caminho() / "TABEXE.FDB"));
  auto lista = usuarios();
  EXPECT_NE(std::find(lista.begin(), lista.end(), conta), lista.end());
  // CURRENT_USER shows that the attachment runs under the suite account, not the administrator.
  EXPECT_EQ(Texto(Linhas(dm.conTabEXE().anexo(), "SELECT CURRENT_USER FROM RDB$DATABASE")[0][0]), conta);

  // A blob of several segments over the wire.
  ferramentas::GravaPE(suite / "grande.exe", ferramentas::VersaoDeTexto("1.2.3.4"), false, 300000);
  catalog::RegistroCatalogo r;
  r.ARQUIVO = "grande.exe";
  r.VERSAO = 1;
  EXPECT_TRUE(dm.salvaNoBancoEXE((suite / "grande.exe").string(), "grande.exe", r));
  // The message after << is only evaluated on failure, when caixas is not empty.
  EXPECT_TRUE(ui.caixas.empty()) << ui.caixas.front().texto;
  auto& a = dm.conTabEXE().anexo();
  auto l = Linhas(a, "SELECT ARQUIVOSALVO, VERSAO FROM ATUALIZACAO");
  ASSERT_EQ(l.size(), 1u);
  // The catalog record says 1, but the stored VERSAO "1234" comes from the file's own version
  // 1.2.3.4.
  EXPECT_EQ(Texto(l[0][1]), "1234");
  store::fb::Transacao t(a);
  EXPECT_EQ(store::fb::LeBlob(t, std::get<store::fb::IdBlob>(l[0][0])), PastaTemp::le(suite / "grande.exe"));
}

TEST_F(ServidorTeste, BancoCriadoPorOutraContaGanhaOsDireitosDaContaDaSuite) {
  // The store exists already, made by the administrator, closed to other accounts.
  {
    store::TFDScripts s(prog.comBarra());
    s._paramsConfig.Server_Port_Database = servidor->servidor() + ":" + (pasta->caminho() / "TABEXE.FDB").string();
    s._paramsConfig.User_Name = servidor->usuarioAdmin;
    s._paramsConfig.Password = servidor->senhaAdmin;
    s.setParamsConfig();
    // The administrator builds the full schema first, so the suite account finds a store it did
    // not create.
    ASSERT_TRUE(s.execScripts(
        store::ScriptCriacao(s.bibliotecaCliente(), s.pDatabase(), servidor->usuarioAdmin, servidor->senhaAdmin), 1,
        false, true))
        << s.pErrorScriptExec;
    EXPECT_EQ(s.pErrorScriptExec, "");
  }
  store::Tdm dm(contexto(servidor->servidor()));
  dm.conexaoTabEXE();
  EXPECT_TRUE(dm.conexaoOK());
  // Writing a row proves that the suite account was given rights on the administrator's tables.
  EXPECT_TRUE(salva(dm, modulo("mod.exe", "1.0.0.1")));
  EXPECT_TRUE(ui.caixas.empty()) << ui.caixas.front().texto;
  EXPECT_EQ(Linhas(dm.conTabEXE().anexo(), "SELECT CODIGO FROM ATUALIZACAO").size(), 1u);
}

TEST_F(ServidorTeste, HostSemPortaUsaAPortaPadrao) {
  // contexto(host) leaves out the port, so the test only means something when the server listens
  // on 3050.
  if (servidor->porta != "3050") GTEST_SKIP() << "o servidor de teste não está na porta padrão";
  store::Tdm dm(contexto(servidor->host));
  dm.conexaoTabEXE();
  EXPECT_TRUE(dm.conexaoOK());
}

TEST_F(ServidorTeste, SenhaErradaDoAdministradorChegaAoChamador) {
  auto c = contexto(servidor->servidor());
  c.banco.SenhaAdministrador = "errada";
  store::Tdm dm(c);
  // A wrong administrator password reaches the caller as an ErroFirebird, and conexaoOK stays
  // false.
  EXPECT_THROW(dm.conexaoTabEXE(), errors::ErroFirebird);
  EXPECT_FALSE(dm.conexaoOK());
}

TEST_F(ServidorTeste, ServidorForaDoArChegaAoChamador) {
  // PortaLivreLocal gives a port with nothing listening on it.
  store::Tdm dm(contexto("127.0.0.1/" + std::to_string(platform::PortaLivreLocal())));
  EXPECT_THROW(dm.conexaoTabEXE(), errors::ErroFirebird);
  EXPECT_FALSE(dm.conexaoOK());
  // The failure comes out only as the exception; no message box is shown.
  EXPECT_TRUE(ui.caixas.empty());
}

TEST_F(ServidorTeste, CaminhoSimplesComServidorLocalPassaPorEle) {
  store::Tdm dm(contextoCaminhoSimples(servidor->servidor()));
  dm.conexaoTabEXE();
  ASSERT_TRUE(dm.conexaoOK());
  // The plain path was rewritten to server:path, so the attachment goes through the server rather
  // than the embedded engine.
  EXPECT_EQ(dm.conTabEXE().parametros.banco, bancoNoServidor());
  // A non-empty MON$REMOTE_PROTOCOL marks a remote attachment.
  EXPECT_FALSE(Texto(Linhas(dm.conTabEXE().anexo(),
                            "SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = "
                            "CURRENT_CONNECTION")[0][0])
                   .empty());
  // Made by the server: its file, like the folder it lives in.
  struct stat arquivo {
  }, dono{};
  ASSERT_EQ(stat((pasta->caminho() / "TABEXE.FDB").c_str(), &arquivo), 0);
  ASSERT_EQ(stat(servidor->pasta.c_str(), &dono), 0);
  // The owner matches the server's folder, not the test process, which shows the server created
  // the file.
  EXPECT_EQ(arquivo.st_uid, dono.st_uid);
}

TEST_F(ServidorTeste, SemServidorLocalOMotorEmbutidoCriaEDeixaOArquivoParaOServidor) {
  // ServidorLocal points at a port with nothing on it, so the store falls back to the embedded
  // engine.
  store::Tdm dm(contextoCaminhoSimples("127.0.0.1/" + std::to_string(platform::PortaLivreLocal())));
  store::SalvaArquivosNoBanco(dm, {modulo("mod.exe", "1.0.0.1")}, suite.comBarra(), ui, false);
  EXPECT_TRUE(ui.caixas.empty()) << ui.caixas.front().texto;
  // A bare path with no server prefix means the embedded engine opened it.
  EXPECT_EQ(dm.conTabEXE().parametros.banco, (pasta->caminho() / "TABEXE.FDB").string());
  // The run released the file, and the server may open it.
  auto a = abreComoAdministrador();
  EXPECT_EQ(Texto(Linhas(a, "SELECT ARQUIVO FROM ATUALIZACAO")[0][0]), "mod.exe");
}

TEST_F(ServidorTeste, CriacaoInterrompidaERefeitaSemTocarNumBancoCompleto) {
  // Killed after the first table: no key, no CONFIG.
  {
    store::TFDScripts s(prog.comBarra());
    s._paramsConfig.Server_Port_Database = bancoNoServidor();
    s._paramsConfig.User_Name = servidor->usuarioAdmin;
    s._paramsConfig.Password = servidor->senhaAdmin;
    s.setParamsConfig();
    const std::string script =
        store::ScriptCriacao(s.bibliotecaCliente(), s.pDatabase(), servidor->usuarioAdmin, servidor->senhaAdmin);
    // Only the script up to the first ALTER TABLE ATUALIZACAO runs, which leaves a half-made
    // schema.
    s.execScripts(script.substr(0, script.find("ALTER TABLE ATUALIZACAO")), 1, false, true);
    ASSERT_EQ(s.pErrorScriptExec, "");
  }
  {
    store::Tdm dm(contexto(servidor->servidor()));
    dm.conexaoTabEXE();
    ASSERT_TRUE(dm.conexaoOK());
    // The connection finishes the schema, so EsquemaCompleto holds afterwards.
    EXPECT_TRUE(store::EsquemaCompleto(dm.conTabEXE().anexo()));
    EXPECT_TRUE(salva(dm, modulo("mod.exe", "1.0.0.1")));
  }
  // The next run finds a complete store and keeps its row.
  store::Tdm dm(contexto(servidor->servidor()));
  dm.conexaoTabEXE();
  ASSERT_TRUE(dm.conexaoOK());
  // The third Tdm finds a complete schema and does not rebuild it, so the row written before is
  // still there.
  EXPECT_EQ(Linhas(dm.conTabEXE().anexo(), "SELECT CODIGO FROM ATUALIZACAO").size(), 1u);
}

TEST_F(ServidorTeste, OutroProcessoSegurandoALinhaEsperaOLimiteEAvisa) {
  auto c = contexto(servidor->servidor());
  // The lock wait is cut down to 1, so the conflict below fails quickly.
  c.esperaBloqueio = 1;
  store::Tdm dm(c);
  dm.conexaoTabEXE();
  ASSERT_TRUE(salva(dm, modulo("mod.exe", "1.0.0.1")));
  // Another updater is writing that row and has not committed.
  auto outro = abreComoAdministrador();
  // Keeping the transaction in an optional lets the test commit it later, while the row stays
  // locked until then.
  std::optional<store::fb::Transacao> t;
  t.emplace(outro);
  store::fb::ExecutaImediato(*t, "UPDATE ATUALIZACAO SET DESCRICAO = 'outro' WHERE ARQUIVO = 'mod.exe'");

  // The salva call still returns true on a lock conflict: the failure shows as two message boxes,
  // a conflict notice and then the cancel notice.
  EXPECT_TRUE(salva(dm, modulo("mod.exe", "1.0.0.2")));
  ASSERT_EQ(ui.caixas.size(), 2u);
  EXPECT_EQ(ui.caixas[0].texto.rfind("Ocorreram Problemas com conflito de transação!", 0), 0u) << ui.caixas[0].texto;
  EXPECT_EQ(ui.caixas[1].texto, "Operação Cancelada!");
  // The rest of the run goes on.
  EXPECT_TRUE(salva(dm, modulo("outro.exe", "2.0.0.0")));
  EXPECT_EQ(ui.caixas.size(), 2u);

  // Once the other one is done, the row is written.
  t->commit();
  EXPECT_TRUE(salva(dm, modulo("mod.exe", "1.0.0.2")));
  EXPECT_EQ(ui.caixas.size(), 2u);
  EXPECT_EQ(Texto(Linhas(dm.conTabEXE().anexo(), "SELECT VERSAO FROM ATUALIZACAO WHERE ARQUIVO = 'mod.exe'")[0][0]),
            "1002");
}

}  // namespace
}  // namespace kova::testes

// The store over TCP against the Firebird server of scripts/servers.sh.
#include <gtest/gtest.h>

#include "errors/erro.h"
#include "pe/gera_pe.h"
#include "platform/rede.h"
#include "store/base_dados.h"
#include "store/fd_scripts.h"
#include "store_teste.h"

namespace kova::testes {
namespace {

class ServidorTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    servidor = ServidorDoAmbiente();
    if (!servidor) GTEST_SKIP() << "sem servidor Firebird de teste (KOVA_FB_HOST etc.; scripts/servers.sh)";
    pasta = std::make_unique<PastaServidor>(*servidor);
    conta = NomeUnico("KT");
    RemoveConta();
  }
  void TearDown() override {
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
    c.caminhoTB = [this, servidorPorta] { return servidorPorta + ":" + pasta->caminho().string() + "/"; };
    c.pastaPrograma = prog.comBarra();
    c.ambiente = &ambiente;
    c.ui = &ui;
    c.banco.Usuario = servidor->conta;
    c.banco.Senha = servidor->senhaConta;
    c.banco.UsuarioAdministrador = servidor->usuarioAdmin;
    c.banco.SenhaAdministrador = servidor->senhaAdmin;
    return c;
  }

  std::optional<ServidorFirebird> servidor;
  std::unique_ptr<PastaServidor> pasta;
  std::string conta;
  PastaTemp prog;
  FakeUI ui;
  platform::AmbienteFixo ambiente;
};

TEST_F(ServidorTeste, CriaPeloServidorEGravaBlobGrande) {
  store::Tdm dm(contexto(servidor->servidor()));
  dm.conexaoTabEXE();
  EXPECT_TRUE(dm.conexaoOK());
  EXPECT_TRUE(std::filesystem::exists(pasta->caminho() / "TABEXE.FDB"));

  // A blob of several segments over the wire.
  PastaTemp suite;
  ferramentas::GravaPE(suite / "grande.exe", ferramentas::VersaoDeTexto("1.2.3.4"), false, 300000);
  catalog::RegistroCatalogo r;
  r.ARQUIVO = "grande.exe";
  r.VERSAO = 1;
  EXPECT_TRUE(dm.salvaNoBancoEXE((suite / "grande.exe").string(), "grande.exe", r));
  EXPECT_TRUE(ui.caixas.empty()) << ui.caixas.front().texto;
  auto& a = dm.conTabEXE().anexo();
  auto l = Linhas(a, "SELECT ARQUIVOSALVO, VERSAO FROM ATUALIZACAO");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(Texto(l[0][1]), "1234");
  store::fb::Transacao t(a);
  EXPECT_EQ(store::fb::LeBlob(t, std::get<store::fb::IdBlob>(l[0][0])), PastaTemp::le(suite / "grande.exe"));
}

TEST_F(ServidorTeste, ContaQueFaltaEAdicionadaPeloServicoDeUsuarios) {
  // The store exists already (made by the administrator, open to every account).
  {
    store::TFDScripts s(prog.comBarra());
    s._paramsConfig.Server_Port_Database = servidor->servidor() + ":" + (pasta->caminho() / "TABEXE.FDB").string();
    s._paramsConfig.User_Name = servidor->usuarioAdmin;
    s._paramsConfig.Password = servidor->senhaAdmin;
    s.setParamsConfig();
    ASSERT_TRUE(s.execScripts(
        store::ScriptCriacao(s.bibliotecaCliente(), s.pDatabase(), servidor->usuarioAdmin, servidor->senhaAdmin) +
            " GRANT ALL ON ATUALIZACAO TO PUBLIC ^ GRANT ALL ON CONFIG TO PUBLIC ^",
        1, false, true))
        << s.pErrorScriptExec;
    EXPECT_EQ(s.pErrorScriptExec, "");
  }
  auto c = contexto(servidor->servidor());
  c.banco.Usuario = conta;
  store::Tdm dm(c);
  dm.conexaoTabEXE();
  EXPECT_TRUE(dm.conexaoOK());
  auto lista = usuarios();
  EXPECT_NE(std::find(lista.begin(), lista.end(), conta), lista.end());
  EXPECT_EQ(Texto(Linhas(dm.conTabEXE().anexo(), "SELECT CURRENT_USER FROM RDB$DATABASE")[0][0]), conta);
}

TEST_F(ServidorTeste, HostSemPortaUsaAPortaPadrao) {
  if (servidor->porta != "3050") GTEST_SKIP() << "o servidor de teste não está na porta padrão";
  store::Tdm dm(contexto(servidor->host));
  dm.conexaoTabEXE();
  EXPECT_TRUE(dm.conexaoOK());
}

TEST_F(ServidorTeste, SenhaErradaDoAdministradorChegaAoChamador) {
  auto c = contexto(servidor->servidor());
  c.banco.Usuario = conta;
  c.banco.SenhaAdministrador = "errada";
  store::Tdm dm(c);
  EXPECT_THROW(dm.conexaoTabEXE(), errors::ErroFirebird);
  EXPECT_FALSE(dm.conexaoOK());
}

TEST_F(ServidorTeste, ServidorForaDoArChegaAoChamador) {
  store::Tdm dm(contexto("127.0.0.1/" + std::to_string(platform::PortaLivreLocal())));
  EXPECT_THROW(dm.conexaoTabEXE(), errors::ErroFirebird);
  EXPECT_FALSE(dm.conexaoOK());
  EXPECT_TRUE(ui.caixas.empty());
}

}  // namespace
}  // namespace kova::testes

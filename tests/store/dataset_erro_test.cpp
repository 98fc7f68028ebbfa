/*
 * Tests TrataErroDataset, which turns a database error text into one or more message boxes on a
 * UI. For some rules it asks a BancoSuite for the discount parameters or the lock record. The
 * text-only cases use FakeUI with a fixed or absent BancoSuite. DatasetErroFirebird feeds it
 * messages produced by a real server and reads a real suite database through BancoSuiteFirebird.
 */
#include "errors/dataset_erro.h"

#include <gtest/gtest.h>

#include "errors/erro.h"
#include "store/banco_suite.h"
#include "store_teste.h"

namespace kova::testes {
namespace {

using errors::TrataErroDataset;

// The suite database's answers for rules 1 and 8; `falha` makes every read fail.
struct BancoSuiteFixo : errors::BancoSuite {
  // The detail-violation box appears with ("ME","S") or ("S","N"). The ("S","S") default falls
  // through to the generic box.
  std::pair<std::string, std::string> parametros{"S", "S"};
  // BLOQBANCO "N" means not locked; the box then begins with the raw message.
  errors::BloqueioBanco bloq{"N", "", ""};
  // When set, both reads throw ErroBanco, which the handler must absorb and fall back from.
  bool falha = false;
  std::pair<std::string, std::string> parametrosDesconto() override {
    if (falha) throw errors::ErroBanco("sem banco");
    return parametros;
  }
  errors::BloqueioBanco bloqueio() override {
    if (falha) throw errors::ErroBanco("sem banco");
    return bloq;
  }
};

const std::string kDetalhe = "violation UNQ1_DESCON_DETALHE on X_RECEIT_DESCON_DETALHE, A_DESCSUB, B_SUBORD";
const std::string kBloqueio = "OPERAÇÃO NÃO PERMITIDA, BANCO DE DADOS BLOQUEADO!";

// Every message is handled (returns true). One message can raise several boxes, in rule order:
// foreign key before primary key. The pumps count shows the UI is pumped once per box.
TEST(DatasetErro, RegrasPorTexto) {
  struct Caso {
    std::string mensagem;
    std::vector<std::string> caixas;  // beginning of each box text, in order
  };
  const std::vector<Caso> casos = {
      {"qualquer coisa", {"Ocorreram Problemas...\rqualquer coisa"}},
      {"lock conflict on no wait transaction\ndeadlock", {"Ocorreram Problemas com conflito de transação! "}},
      {"violation of FOREIGN KEY constraint \"FK_A\" on table \"B\" ; also PK_X",
       {"Atenção!!! \r\rExistem Registros", "Atenção!!! \r\rViolação de Chave Primária!"}},
      {"validation error for column \"X\", value \"*** null ***\" must have a value",
       {"Atenção!!! \r\rCampo de Preenchimento Obrigatório!!!\r\rFavor Informar um Valor"}},
      {"Column unknown\nFOO", {"Atenção!!! \r\rCampo não encontrado"}},
      {"exception VALOR_MENOR_ANULADO \"x\" fim", {"Atenção!!! \r\rErro de checagem!"}},
  };
  for (const Caso& c : casos) {
    FakeUI ui;
    EXPECT_TRUE(TrataErroDataset(c.mensagem, ui, nullptr));
    ASSERT_EQ(ui.caixas.size(), c.caixas.size()) << c.mensagem;
    for (std::size_t i = 0; i < c.caixas.size(); ++i)
      EXPECT_EQ(ui.caixas[i].texto.rfind(c.caixas[i], 0), 0u) << ui.caixas[i].texto;
    EXPECT_EQ(ui.pumps, static_cast<int>(c.caixas.size()));
  }
}

TEST(DatasetErro, TrechosLegendasEMaiusculas) {
  FakeUI ui;
  // The constraint name is taken from the text after "constraint \"", lowercase and with its
  // closing quote kept. The box is an ownerless "Erro" with the error icon.
  TrataErroDataset("violation of FOREIGN KEY constraint \"fk_ab\" on table \"B\"", ui, nullptr);
  ASSERT_EQ(ui.caixas.size(), 1u);
  EXPECT_EQ(ui.caixas[0].texto,
            "Atenção!!! \r\rExistem Registros que dependem do Registro que você está tentando alterar ou excluir...\rA "
            "Operação será cancelada.\r\r Erro de chave estrangeira:\nfk_ab\"");
  EXPECT_EQ(ui.caixas[0].titulo, "Erro");
  EXPECT_EQ(ui.caixas[0].icone, platform::Icone::Erro);
  EXPECT_TRUE(ui.caixas[0].semDono);

  FakeUI pk;
  // The original message is appended in upper case. Only ASCII letters change, so "violação"
  // becomes "VIOLAçãO".
  TrataErroDataset("violação pk_x", pk, nullptr);
  EXPECT_EQ(
      pk.caixas[0].texto,
      "Atenção!!! \r\rViolação de Chave Primária! Registro já Existe...\r\rA Operação será cancelada.\rVIOLAçãO PK_X");

  FakeUI dl;
  // The deadlock box is a warning titled "Atenção" and has an owner, unlike the key boxes.
  TrataErroDataset("deadlock", dl, nullptr);
  EXPECT_EQ(dl.caixas[0].titulo, "Atenção");
  EXPECT_EQ(dl.caixas[0].icone, platform::Icone::Aviso);
  EXPECT_FALSE(dl.caixas[0].semDono);
}

TEST(DatasetErro, RegrasDoBancoDaSuite) {
  BancoSuiteFixo banco;
  struct Caso {
    std::string mensagem;
    std::pair<std::string, std::string> parametros;
    errors::BloqueioBanco bloq;
    bool falha;
    std::vector<std::string> caixas;
  };
  const std::vector<Caso> casos = {
      {kDetalhe, {"ME", "S"}, {}, false, {"Violação de Chave Única de Detalhamento"}},
      {kDetalhe, {"S", "N"}, {}, false, {"Violação de Chave Única de Detalhamento"}},
      {kDetalhe, {"S", "S"}, {}, false, {"Ocorreram Problemas...\r"}},
      {kDetalhe, {"N", "N"}, {}, true, {"Ocorreram Problemas...\r"}},
      {kBloqueio, {}, {"N", "", ""}, false, {kBloqueio}},
      {kBloqueio,
       {},
       {"S", "Ana", "backup"},
       false,
       {"Atenção!!! \r\rOperação não permitida, banco de dados bloqueado"}},
      // The suite database cannot be opened: no lock box, then the fallback.
      {kBloqueio, {}, {}, true, {"Ocorreram Problemas...\r"}},
      {"deadlock FALHA CATASTRÓFICA", {}, {}, true, {"Ocorreram Problemas com conflito", "Ocorreram Problemas...\r"}},
  };
  for (const Caso& c : casos) {
    banco.parametros = c.parametros;
    banco.bloq = c.bloq;
    banco.falha = c.falha;
    FakeUI ui;
    TrataErroDataset(c.mensagem, ui, &banco);
    ASSERT_EQ(ui.caixas.size(), c.caixas.size()) << c.mensagem;
    for (std::size_t i = 0; i < c.caixas.size(); ++i)
      EXPECT_EQ(ui.caixas[i].texto.rfind(c.caixas[i], 0), 0u) << ui.caixas[i].texto;
  }
  // The full lock box names the user responsible and the user's message, and ends with "Erro:"
  // followed by the original text.
  FakeUI ui;
  banco.bloq = {"S", "Ana", "backup"};
  banco.falha = false;
  TrataErroDataset(kBloqueio, ui, &banco);
  EXPECT_EQ(ui.caixas[0].texto,
            "Atenção!!! \r\rOperação não permitida, banco de dados bloqueado para manutenção!\r\rA Operação será "
            "cancelada.\r\rUsuário responsável pelo bloqueio: Ana\rMensagem do usuário: backup\r\rErro:" +
                kBloqueio);
}

// Texts as the real server words them.
class DatasetErroFirebird : public StoreTeste {
 protected:
  // FILHO references PAI's only row, so both a duplicate insert into PAI and a delete from PAI are
  // refused by the server.
  store::fb::Anexo cria() {
    std::filesystem::create_directories(pastaTB());
    store::fb::ParametrosConexao p{banco(), "SYSDBA", "", "WIN1252", 3};
    auto a = store::fb::Anexo::cria(p, {8192, "WIN1252"});
    Executa(a, "CREATE TABLE PAI (C INTEGER NOT NULL, CONSTRAINT PK_PAI PRIMARY KEY (C))");
    Executa(a, "CREATE TABLE FILHO (P INTEGER, CONSTRAINT FK_FILHO_PAI FOREIGN KEY (P) REFERENCES PAI (C))");
    Executa(a, "INSERT INTO PAI VALUES (1)");
    Executa(a, "INSERT INTO FILHO VALUES (1)");
    return a;
  }
  // Returns the server's error text, or "" when the statement succeeds.
  std::string erro(store::fb::Anexo& a, const std::string& sql) {
    try {
      Executa(a, sql);
    } catch (const errors::ErroFirebird& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(DatasetErroFirebird, ChavesEDeadlockDoServidor) {
  auto a = cria();
  FakeUI pk;
  TrataErroDataset(erro(a, "INSERT INTO PAI VALUES (1)"), pk, nullptr);
  ASSERT_EQ(pk.caixas.size(), 1u);
  // The server's primary-key message reaches the box uppercased, including the constraint name.
  EXPECT_NE(pk.caixas[0].texto.find("VIOLATION OF PRIMARY OR UNIQUE KEY CONSTRAINT \"PK_PAI\""), std::string::npos)
      << pk.caixas[0].texto;

  FakeUI fk;
  TrataErroDataset(erro(a, "DELETE FROM PAI"), fk, nullptr);
  ASSERT_EQ(fk.caixas.size(), 1u);
  EXPECT_NE(fk.caixas[0].texto.find("Erro de chave estrangeira:\nFK_FILHO_PAI\""), std::string::npos)
      << fk.caixas[0].texto;

  // The first transaction updates PAI's row and stays open. The second, on another attachment,
  // updates the same row and gets the server's conflict text, which must map to a single conflict
  // box.
  auto b = abre("WIN1252");
  store::fb::Transacao t1(a, false), t2(b, false);
  store::fb::ExecutaImediato(t1, "UPDATE PAI SET C = 1");
  std::string m;
  try {
    store::fb::ExecutaImediato(t2, "UPDATE PAI SET C = 1");
  } catch (const errors::ErroFirebird& e) {
    m = e.what();
  }
  FakeUI dl;
  TrataErroDataset(m, dl, nullptr);
  ASSERT_EQ(dl.caixas.size(), 1u) << m;
  EXPECT_EQ(dl.caixas[0].texto.rfind("Ocorreram Problemas com conflito de transação!", 0), 0u) << m;
}

// A suite database owned by the suite account: CONFIG_KOVA holds the two discount parameters and
// CADCLI the lock record.
TEST_F(DatasetErroFirebird, BancoDaSuiteLidoDeVerdade) {
  std::filesystem::create_directories(pastaTB());
  const std::string caminho = pastaTB() + "KOVA2024.FDB";
  {
    // The suite account owns its databases.
    auto a = store::fb::Anexo::cria({caminho, "QTSKOVA8", "", "WIN1252", 3}, {8192, "WIN1252"});
    Executa(a, "CREATE TABLE CONFIG_KOVA (MODULO VARCHAR(20), PARAMETRO VARCHAR(40), VALOR VARCHAR(10))");
    Executa(a, "CREATE TABLE CADCLI (BLOQBANCO CHAR(1), BLOQNOME VARCHAR(40), BLOQMSG VARCHAR(80))");
    Executa(a, "INSERT INTO CONFIG_KOVA VALUES ('CONTAS', 'RECEITA_DETALHE', ' ME ')");
    Executa(a, "INSERT INTO CONFIG_KOVA VALUES ('CONTAS', 'CTA_PAG_DESCO', 'S')");
    Executa(a, "INSERT INTO CADCLI VALUES ('S', 'José', 'cópia de segurança')");
  }
  store::BancoSuiteFirebird suite([caminho] { return caminho; }, config::Renovador{}.BANCO);
  // The stored ' ME ' is read back trimmed.
  EXPECT_EQ(suite.parametrosDesconto(), (std::pair<std::string, std::string>{"ME", "S"}));
  const auto b = suite.bloqueio();
  EXPECT_EQ(b.BLOQBANCO, "S");
  EXPECT_EQ(b.BLOQNOME, "José");
  EXPECT_EQ(b.BLOQMSG, "cópia de segurança");
  FakeUI ui;
  TrataErroDataset(kBloqueio, ui, &suite);
  ASSERT_EQ(ui.caixas.size(), 1u);
  EXPECT_NE(ui.caixas[0].texto.find("Usuário responsável pelo bloqueio: José\r"), std::string::npos);

  // A path to a database that does not exist makes bloqueio throw ErroFirebird.
  store::BancoSuiteFirebird ausente([this] { return pastaTB() + "KOVA1999.FDB"; }, config::Renovador{}.BANCO);
  EXPECT_THROW(ausente.bloqueio(), errors::ErroFirebird);
}

}  // namespace
}  // namespace kova::testes

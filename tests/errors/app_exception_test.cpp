/*
 * Tests for how errors become user messages: AvisoDaExcecao turns an exception into an optional
 * Aviso under either the AppException or the TrataExcecao treatment, MensagemDoAviso turns an
 * Aviso into a box, and TratadorAplicacao shows each error through the treatment in force. Cria
 * builds one exception of each kind from a table row, and Casos pairs every message rule with the
 * expected result under both treatments, so one loop checks both at once. The TratadorAplicacao
 * tests cover the default treatment, switching it with instala, falling back to standard error
 * when no interface is connected or the interface throws, and wrapping calls with Protegido.
 */
#include "errors/app_exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "errors/erro.h"
#include "fake_ui.h"

namespace kova::errors {
namespace {

using E = Exibicao;
using platform::Icone;

// The pieces L1 to L3 and T1 to T4 are shared by the structure messages below; each builder joins
// them with \r and a blank line before the closing T piece.
const std::string L1 = "Atualize a estrutura dos arquivos!!!";
const std::string L2 = "Como: \"Módulo Principal\"- Menu \"Utilitarios\"-\"Atualização da Base de Dados\" !!!";
const std::string L3 =
    "Entre no \"Módulo Principal\"- Menu \"Utilitarios\"-\"Correção da Base de Dados\" - \"Correção da Estrutura\"!!!";
const std::string T1 =
    "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"ESQUEMA\" pelo "
    "\"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site.";
const std::string T2 =
    "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\" pela internet no site.";
// T3 keeps its trailing space, and the expected text must match it exactly.
const std::string T3 =
    "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"ESQUEMA\" pelo atualizador "
    "automático ou pela internet no site. ";
const std::string T4 =
    "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"ESQUEMA\" através do módulo "
    "\"atualizador automático via internet\" ou pelo site.";

// Field missing from a named table: the message gives the field, the table, L1 and L2, then T1
// after a blank line.
std::string CampoNaoEncontrado(const std::string& campo, const std::string& tabela) {
  return "O Campo \"" + campo + "\" não foi encontrado na tabela " + tabela + "!! \r" + L1 + "\r" + L2 + "\r\r" + T1;
}
// Unknown column: no table is named, which leaves "tabela !!" with a single space, and T4 closes
// the message.
std::string ColunaDesconhecida(const std::string& campo) {
  return "O Campo \"" + campo + "\" não foi encontrado na tabela !! \r" + L1 + "\r" + L2 + "\r\r" + T4;
}
std::string TabelaDesconhecida(const std::string& tabela) {
  return "A Tabela \"" + tabela + "\" não foi encontrada no banco de dados !! \r" + L1 + "\r" + L2 + "\r\r" + T3;
}
// The range message keeps its doubled spaces and puts "%>" after both the value and the upper
// limit, so the expected text reproduces them byte for byte.
std::string Faixa(const std::string& v, const std::string& f, const std::string& a, const std::string& x) {
  return "O Valor Informado de: <" + v + "%> é Inválido!!  O Valor do Campo  <" + f + ">  deve estar entre  <" + a +
         ">  e  <" + x + "%>";
}

const std::string kConversao =
    "Data ou Número Inválido.\r Verifique se os dados digitados estão dentro da faixa permitida! O seguinte Erro "
    "Ocorreu:";
// This prefix, ending in two \r, is put only before the load-library message that mentions the
// architecture.
const std::string kDll =
    "DLL de conexão “FBCLIENT.DLL” do Firebird instalado no servidor deve ser de mesma versão e 32 bits (x86).\r\r";

// One kind per exception class the rules tell apart; Std stands for any standard exception outside
// the program's own types.
enum class Tipo { Firebird, Banco, Dataset, Conversao, Erro, Std, Abortado };

// Only the Firebird kind uses codigo; the others ignore it, and Abortado also ignores the message.
std::unique_ptr<std::exception> Cria(Tipo t, long codigo, const std::string& m) {
  switch (t) {
    case Tipo::Firebird:
      return std::make_unique<ErroFirebird>(codigo, m);
    case Tipo::Banco:
      return std::make_unique<ErroBanco>(m);
    case Tipo::Dataset:
      return std::make_unique<ErroDataset>(m);
    case Tipo::Conversao:
      return std::make_unique<ErroConversao>(m);
    case Tipo::Erro:
      return std::make_unique<Erro>(m);
    case Tipo::Std:
      return std::make_unique<std::runtime_error>(m);
    case Tipo::Abortado:
      return std::make_unique<Abortado>();
  }
  // Reached only for a value outside the listed enumerators.
  return nullptr;
}

// app and trata hold the expected result under each treatment; nullopt means that treatment shows
// nothing for the error. codigo stays 0 except on Firebird rows.
struct Caso {
  Tipo tipo;
  std::string m;
  std::optional<Aviso> app;    // AppException
  std::optional<Aviso> trata;  // TrataExcecao
  long codigo = 0;
};

// Each rule, and where TrataExcecao differs, in one table.
const std::vector<Caso>& Casos() {
  // These texts are used only in building the static table, on the first call.
  const std::string falha = "FALHA DE CONEXÃO. TENTE NOVAMENTE!!";
  // Network failure text; under AppException it gets the falha prefix for both the dataset and the
  // general error kinds, while TrataExcecao adds the prefix only for the dataset kind and treats
  // the general kind as any other error.
  const std::string cancelado =
      "Unable to complete network request to host \"srv\".\nFailed to establish a connection.";
  // The column name sits on the line after "Column unknown"; under TrataExcecao the dataset rule
  // extracts it, while AppException shows the text unchanged.
  const std::string coluna = "Dynamic SQL Error\nColumn unknown\nCPF\nAt line 1, column 8";
  // Built once and returned by reference. Rows cover exact and longer matches of the same phrase,
  // quoted and unquoted field names, a range message whose field name contains "to", Firebird
  // codes that give nothing even when their text would match a dataset rule, and, at the end,
  // messages too short for their extractions, which must yield empty or shifted names instead of
  // failing; empty dataset and database messages and Abortado give no Aviso.
  static const std::vector<Caso> c = {
      // D1, D2: structure boxes, without an owner in TrataExcecao.
      {Tipo::Dataset, "cdsXML: Field 'NOME' not found", Aviso{E::Estrutura, CampoNaoEncontrado("NOME", "cdsXML")},
       Aviso{E::EstruturaSemDono, CampoNaoEncontrado("NOME", "cdsXML")}},
      {Tipo::Dataset, "cdsXML: Field 'DESCRIÇÃO' not found",
       Aviso{E::Estrutura, CampoNaoEncontrado("DESCRIÇÃO", "cdsXML")},
       Aviso{E::EstruturaSemDono, CampoNaoEncontrado("DESCRIÇÃO", "cdsXML")}},
      {Tipo::Dataset, "cdsXML: Field 'VALOR' is not of the expected type",
       Aviso{E::Estrutura, "O Tipo do Campo \"VALOR\" foi modificado !!  \r" + L1 + "\r" + L3 + "\r\r" + T2},
       Aviso{E::EstruturaSemDono, "O Tipo do Campo \"VALOR\" foi modificado !!  \r" + L1 + "\r" + L3 + "\r\r" + T2}},
      // D3 exactly, D18 when longer.
      {Tipo::Dataset, "Key violation",
       Aviso{E::AtencaoAviso, "Não foi possível inserir este Registro. Violação de Chave!!"},
       Aviso{E::Informacao, "Não foi possível inserir este Registro. Violação de Chave!!"}},
      {Tipo::Dataset, "Key violation.\nProblem: duplicate value",
       Aviso{E::Atencao,
             "Violação de chave primária! Código já existe! Verifique! \rKey violation.\nProblem: duplicate value"},
       Aviso{E::Informacao,
             "Violação de chave primária! Código já existe! Verifique! \rKey violation.\nProblem: duplicate value"}},
      {Tipo::Dataset, "Master has detail records. Cannot delete or modify.",
       Aviso{
           E::Atencao,
           "Não é possivel deletar este registro.\rEstá sendo utilizado em outro(s) cadastro(s).\r\rVerifique e tente "
           "novamente..."},
       Aviso{
           E::Informacao,
           "Não é possivel deletar este registro.\rEstá sendo utilizado em outro(s) cadastro(s).\r\rVerifique e tente "
           "novamente..."}},
      {Tipo::Dataset, "'31/02/2024' is not a valid date", Aviso{E::Atencao, "Data inválida, favor redigitá-la."},
       Aviso{E::Informacao, "Data inválida, favor redigitá-la."}},
      // D6 keeps the quotes of the message.
      {Tipo::Dataset, "Field 'NOME' must have a value", Aviso{E::Atencao, "O Campo 'NOME' deve ser preenchido!!"},
       Aviso{E::Informacao, "O Campo 'NOME' deve ser preenchido!!"}},
      {Tipo::Dataset, "Record locked by another user",
       Aviso{E::Atencao,
             "Acesso ao registro foi negado.\r\rO mesmo esta em uso por outro usuário.\r\rVerifique, ou tente mais "
             "tarde."},
       Aviso{E::Informacao,
             "Acesso ao registro foi negado.\r\rO mesmo esta em uso por outro usuário.\r\rVerifique, ou tente mais "
             "tarde."}},
      {Tipo::Dataset, "Record/Key deleted", Aviso{E::Atencao, "Este registro foi excluído por outro usuário!!"},
       Aviso{E::Informacao, "Este registro foi excluído por outro usuário!!"}},
      // D9: p + 27 characters from p + 7.
      {Tipo::Dataset, "Field value required. Field: NOME", Aviso{E::Atencao, "O Campo NOME deve ser preenchido!!"},
       Aviso{E::Informacao, "O Campo NOME deve ser preenchido!!"}},
      {Tipo::Dataset, "Cannot perform this operation on a closed dataset",
       Aviso{E::Atencao, "Um Arquivo utilizado por esta janela não está Aberto!!"},
       Aviso{E::Informacao, "Um Arquivo utilizado por esta janela não está Aberto!!"}},
      {Tipo::Dataset, "There is no default printer currently selected",
       Aviso{E::Atencao, "ATENÇÃO! Não existe impressora instala ou definida como padrão."},
       Aviso{E::Informacao, "ATENÇÃO! Não existe impressora instala ou definida como padrão."}},
      {Tipo::Dataset, "Table does not exist. File: C:\\DADOS\\X.DB",
       Aviso{E::Atencao, "O Arquivo não existe. -> C:\\DADOS\\X.DB"},
       Aviso{E::Informacao, "O Arquivo não existe. -> C:\\DADOS\\X.DB"}},
      {Tipo::Dataset, "Dataset not in edit or insert mode",
       Aviso{E::Atencao, "O Arquivo não está em modo edição ou inserção!!"},
       Aviso{E::Informacao, "O Arquivo não está em modo edição ou inserção!!"}},
      {Tipo::Dataset, "Cannot focus a disabled or invisible window",
       Aviso{E::Atencao, "Não é possível focar uma janela invisível ou inexistente!!"},
       Aviso{E::Informacao, "Não é possível focar uma janela invisível ou inexistente!!"}},
      {Tipo::Dataset, "Cannot perform this operation on an empty dataset",
       Aviso{E::Atencao, "Operação inválida em uma tabela vazia!!"},
       Aviso{E::Informacao, "Operação inválida em uma tabela vazia!!"}},
      {Tipo::Dataset, "Circular datalinks are not allowed", Aviso{E::Atencao, "Ocorreu um Circular Datalink!!"},
       Aviso{E::Informacao, "Ocorreu um Circular Datalink!!"}},
      {Tipo::Dataset, "'1,2,3' is not a valid floating point value",
       Aviso{E::Atencao, "Número inválido favor redigitá-lo!"},
       Aviso{E::Informacao, "Número inválido favor redigitá-lo!"}},
      {Tipo::Dataset, "Invalid input value.  Use escape key to abandon changes",
       Aviso{E::Atencao,
             "Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para retornar o conteúdo anterior"},
       Aviso{E::Informacao,
             "Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para retornar o conteúdo anterior"}},
      // D20, the range message, with the two field names that are spelled out.
      {Tipo::Dataset, "'150' is not a valid value for field 'PercPerda'. The allowed range is 0 to 100",
       Aviso{E::Atencao, Faixa("'150'", "Percentual da Perda", "0", "100")},
       Aviso{E::Informacao, Faixa("'150'", "Percentual da Perda", "0", "100")}},
      {Tipo::Dataset, "'-1' is not a valid value for field 'PercConsumo'. The allowed range is 0 to 100",
       Aviso{E::Atencao, Faixa("'-1'", "Percentual de Consumo", "0", "100")},
       Aviso{E::Informacao, Faixa("'-1'", "Percentual de Consumo", "0", "100")}},
      // A "to" in the field's name is not the one between the limits.
      {Tipo::Dataset, "'7' is not a valid value for field 'Desconto'. The allowed range is -5 to 5.",
       Aviso{E::Atencao, Faixa("'7'", "Desconto", "-5", "5.")},
       Aviso{E::Informacao, Faixa("'7'", "Desconto", "-5", "5.")}},
      // D21; in TrataExcecao a plain message window.
      {Tipo::Dataset, cancelado, Aviso{E::Atencao, falha + cancelado}, Aviso{E::Simples, falha + cancelado}},
      // Between D21 and D22 TrataExcecao has the unknown column rule; AppException shows M (D22).
      {Tipo::Dataset, coluna, Aviso{E::Atencao, coluna}, Aviso{E::EstruturaSemDono, ColunaDesconhecida("CPF")}},
      {Tipo::Dataset, "Falha do banco", Aviso{E::Atencao, "Falha do banco"}, Aviso{E::Informacao, "Falha do banco"}},
      {Tipo::Dataset, "", std::nullopt, std::nullopt},  // D23
      // Branch 2 only in AppException; otherwise the database rules.
      {Tipo::Banco, "Cannot load vendor library [libfbclient.so]. Wrong ARCHITECTURE",
       Aviso{E::AtencaoErro, kDll + "Cannot load vendor library [libfbclient.so]. Wrong ARCHITECTURE"},
       Aviso{E::Informacao, "Cannot load vendor library [libfbclient.so]. Wrong ARCHITECTURE"}},
      {Tipo::Banco, "Cannot load vendor library [libfbclient.so]",
       Aviso{E::Atencao, "Cannot load vendor library [libfbclient.so]"},
       Aviso{E::Informacao, "Cannot load vendor library [libfbclient.so]"}},
      {Tipo::Banco, "Field 'NOME' must have a value", Aviso{E::Atencao, "O Campo 'NOME' deve ser preenchido!!"},
       Aviso{E::Informacao, "O Campo 'NOME' deve ser preenchido!!"}},
      {Tipo::Banco, "", std::nullopt, std::nullopt},
      // Branch 1: the status code's text; unlisted codes say nothing.
      {Tipo::Firebird, "violation of PRIMARY or UNIQUE KEY constraint",
       Aviso{E::Atencao, "Chave Primária já existente. Regitro não pode ser duplicado"},
       Aviso{E::Simples, "Chave Primária já existente. Regitro não pode ser duplicado"}, 335544665},
      {Tipo::Firebird, "X", Aviso{E::Atencao, "Internal ERROR. X"}, Aviso{E::Simples, "Internal ERROR. X"}, 335544402},
      {Tipo::Firebird, coluna, std::nullopt, std::nullopt, 335544578},
      {Tipo::Firebird, "Key violation", std::nullopt, std::nullopt, 335544349},
      // Branch 4.
      {Tipo::Conversao, "'abc' não é um valor inteiro válido",
       Aviso{E::Atencao, kConversao + "'abc' não é um valor inteiro válido"},
       Aviso{E::Simples, kConversao + "'abc' não é um valor inteiro válido"}},
      // Branch 6.
      {Tipo::Erro, "Table unknown\nCLIENTES\nAt line 1, column 15", Aviso{E::Estrutura, TabelaDesconhecida("CLIENTES")},
       Aviso{E::Estrutura, TabelaDesconhecida("CLIENTES")}},
      {Tipo::Erro, "Column unknown\nCPF\nAt line 1, column 8", Aviso{E::Estrutura, ColunaDesconhecida("CPF")},
       Aviso{E::Estrutura, ColunaDesconhecida("CPF")}},
      {Tipo::Erro, cancelado, Aviso{E::Atencao, falha + cancelado},
       Aviso{E::Simples, "O seguinte erro ocorreu.\rErro:" + cancelado}},
      {Tipo::Erro, "Key violation", Aviso{E::Atencao, "O seguinte erro ocorreu...\rErro:Key violation"},
       Aviso{E::Simples, "O seguinte erro ocorreu.\rErro:Key violation"}},
      {Tipo::Erro, "", Aviso{E::Atencao, "O seguinte erro ocorreu...\rErro:"},
       Aviso{E::Simples, "O seguinte erro ocorreu.\rErro:"}},
      {Tipo::Std, "map::at", Aviso{E::Atencao, "O seguinte erro ocorreu...\rErro:map::at"},
       Aviso{E::Simples, "O seguinte erro ocorreu.\rErro:map::at"}},
      {Tipo::Abortado, "", std::nullopt, std::nullopt},
      // Messages shorter than the extractions expect: shorter or empty names.
      {Tipo::Dataset, "Field '' not found", Aviso{E::Estrutura, CampoNaoEncontrado("", "")},
       Aviso{E::EstruturaSemDono, CampoNaoEncontrado("", "")}},
      {Tipo::Dataset, "Field 'NOME", Aviso{E::Atencao, "Field 'NOME"}, Aviso{E::Informacao, "Field 'NOME"}},
      {Tipo::Dataset, "x must have a value", Aviso{E::Atencao, "O Campo  deve ser preenchido!!"},
       Aviso{E::Informacao, "O Campo  deve ser preenchido!!"}},
      {Tipo::Dataset, "Field value required", Aviso{E::Atencao, "O Campo value required deve ser preenchido!!"},
       Aviso{E::Informacao, "O Campo value required deve ser preenchido!!"}},
      {Tipo::Dataset, "'1' is not a valid value for field", Aviso{E::Atencao, Faixa("'1'", "", "", "")},
       Aviso{E::Informacao, Faixa("'1'", "", "", "")}},
      {Tipo::Erro, "TABLE UNKNOWN", Aviso{E::Estrutura, TabelaDesconhecida("")},
       Aviso{E::Estrutura, TabelaDesconhecida("")}},
      {Tipo::Erro, "COLUMN UNKNOWN", Aviso{E::Estrutura, ColunaDesconhecida("")},
       Aviso{E::Estrutura, ColunaDesconhecida("")}},
  };
  return c;
}

// Gives "(nada)" for no Aviso, otherwise the display kind as a number followed by the text in
// brackets; it only makes failure output readable.
std::string Descreve(const std::optional<Aviso>& a) {
  if (!a) return "(nada)";
  return std::to_string(static_cast<int>(a->exibicao)) + " [" + a->texto + "]";
}

// Each row builds one exception and runs it through both treatments, so a single table row pins
// where the two treatments agree and where they differ.
TEST(AppException, RegrasDosDoisTratadores) {
  for (const auto& c : Casos()) {
    const auto e = Cria(c.tipo, c.codigo, c.m);
    const auto app = AvisoDaExcecao(*e, Tratamento::AppException);
    const auto trata = AvisoDaExcecao(*e, Tratamento::TrataExcecao);
    EXPECT_EQ(app, c.app) << "AppException: " << c.m << "\n  obtido:   " << Descreve(app)
                          << "\n  esperado: " << Descreve(c.app);
    EXPECT_EQ(trata, c.trata) << "TrataExcecao: " << c.m << "\n  obtido:   " << Descreve(trata)
                              << "\n  esperado: " << Descreve(c.trata);
  }
}

// A 25000-character column name is cut to its first 19999 characters only in the general branch
// under AppException; the dataset rule under TrataExcecao keeps the whole name.
TEST(AppException, ColunaDesconhecidaLimitadaSoNoRamoGeral) {
  const std::string nome(25000, 'C');
  const auto geral = AvisoDaExcecao(Erro("Column unknown\n" + nome), Tratamento::AppException);
  ASSERT_TRUE(geral);
  EXPECT_EQ(geral->texto, ColunaDesconhecida(nome.substr(0, 19999)));
  const auto banco = AvisoDaExcecao(ErroDataset("Column unknown\n" + nome), Tratamento::TrataExcecao);
  ASSERT_TRUE(banco);
  EXPECT_EQ(banco->texto, ColunaDesconhecida(nome));
}

// Each display kind fixes title, icon and whether the box has an owner window; Simples takes the
// application name passed in as its title and has no icon, and every kind gets only an Ok button.
TEST(AppException, ExibicoesComoCaixas) {
  struct {
    E exibicao;
    std::string titulo;
    Icone icone;
    bool semDono;
  } const casos[] = {
      {E::Atencao, "Atenção", Icone::Informacao, false},
      {E::AtencaoAviso, "Atenção", Icone::Aviso, false},
      {E::AtencaoErro, "Atenção", Icone::Erro, false},
      {E::Estrutura, "ERRO DE ESTRUTURA", Icone::Informacao, false},
      {E::EstruturaSemDono, "ERRO DE ESTRUTURA", Icone::Informacao, true},
      {E::Informacao, "Informação", Icone::Informacao, true},
      {E::Simples, "Atualizador", Icone::Nenhum, true},
  };
  // The text passes through unchanged for every kind.
  for (const auto& c : casos) {
    const auto m = MensagemDoAviso({c.exibicao, "texto"}, "Atualizador");
    EXPECT_EQ(m.texto, "texto");
    EXPECT_EQ(m.titulo, c.titulo);
    EXPECT_EQ(m.icone, c.icone) << c.titulo;
    EXPECT_EQ(m.semDono, c.semDono) << c.titulo;
    EXPECT_EQ(m.botoes, platform::Botoes::Ok);
  }
}

// A new handler starts with TrataExcecao, whose general message ends with "." under the
// application's title; after instala switches to AppException the same error reads "..." under
// "Atenção".
TEST(TratadorAplicacao, MostraPeloTratamentoEmVigorEContaCadaErro) {
  testes::FakeUI ui;
  TratadorAplicacao t("Atualizador");
  t.conecta(ui);
  EXPECT_EQ(t.emVigor(), Tratamento::TrataExcecao);
  t.AppException(Erro("falhou"));
  t.instala(Tratamento::AppException);
  t.AppException(Erro("falhou"));
  // This code gives no message, so only three boxes appear for four errors, while alcancado counts
  // all four calls.
  t.AppException(ErroFirebird(335544578, "Column unknown"));  // swallowed, still counted
  t.AppException(std::bad_alloc());
  ASSERT_EQ(ui.caixas.size(), 3u);
  EXPECT_EQ(ui.caixas[0].texto, "O seguinte erro ocorreu.\rErro:falhou");
  EXPECT_EQ(ui.caixas[0].titulo, "Atualizador");
  EXPECT_EQ(ui.caixas[1].texto, "O seguinte erro ocorreu...\rErro:falhou");
  EXPECT_EQ(ui.caixas[1].titulo, "Atenção");
  // For a standard exception the text after "Erro:" is the exception's what() result.
  EXPECT_EQ(ui.caixas[2].texto, "O seguinte erro ocorreu...\rErro:std::bad_alloc");
  EXPECT_EQ(t.alcancado(), 4);
}

// With no interface connected, and again when the connected callback throws, the text goes to
// standard error with each \r written as \n and a newline after each message.
TEST(TratadorAplicacao, SemInterfaceOuComEstaFalhandoOTextoVaiParaOErroPadrao) {
  TratadorAplicacao t("Atualizador", Tratamento::AppException);
  testing::internal::CaptureStderr();
  t.AppException(ErroDataset("Record/Key deleted"));
  t.conecta([](const platform::Mensagem&) { throw std::runtime_error("janela destruída"); });
  t.AppException(ErroConversao("'x'"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Este registro foi excluído por outro usuário!!\nData ou Número Inválido.\n Verifique se os dados "
            "digitados estão dentro da faixa permitida! O seguinte Erro Ocorreu:'x'\n");
}

// Protegido runs the callable and passes anything it throws to the handler, including a
// non-exception value, which is shown as an error of unknown type.
TEST(TratadorAplicacao, ProtegidoEntregaQualquerErroAoTratador) {
  testes::FakeUI ui;
  TratadorAplicacao t("Atualizador", Tratamento::AppException);
  t.conecta(ui);
  Protegido(t, [] { throw ErroDataset("Key violation"); });
  Protegido(t, [] { throw std::bad_alloc(); });
  Protegido(t, [] { throw 42; });
  // A callable that throws nothing produces no box and is not counted, so three errors give
  // alcancado 3.
  Protegido(t, [] {});
  EXPECT_EQ(ui.textos(), (std::vector<std::string>{"Não foi possível inserir este Registro. Violação de Chave!!",
                                                   "O seguinte erro ocorreu...\rErro:std::bad_alloc",
                                                   "O seguinte erro ocorreu...\rErro:Erro de tipo desconhecido"}));
  // "Key violation" matched exactly is an AtencaoAviso under AppException, which shows the warning
  // icon.
  EXPECT_EQ(ui.caixas[0].icone, Icone::Aviso);
  EXPECT_EQ(t.alcancado(), 3);
}

}  // namespace
}  // namespace kova::errors

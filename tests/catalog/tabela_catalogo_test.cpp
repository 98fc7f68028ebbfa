/*
 * Tests that the catalog table loads rows from a VERSAO.XML package or from a list of records,
 * keeps them sorted by description, and finds a row by exact file name among the rows its filter
 * leaves visible. A failed load leaves the table closed and empty. A single bad field only rejects
 * its own row, and the table records a message naming that row and field.
 */
#include "catalog/tabela_catalogo.h"

#include <gtest/gtest.h>

#include "catalog/pacote_dados.h"
#include "errors/erro.h"
#include "fixture_catalogo.h"
#include "temp_dir.h"

namespace kova::catalog {
namespace {

// Collects the DESCRICAO of each row in the order Linhas returns them, so the sort order can be
// compared as one vector.
std::vector<std::string> Descricoes(const TabelaCatalogo& t) {
  std::vector<std::string> v;
  for (const auto* r : t.Linhas()) v.push_back(r->DESCRICAO);
  return v;
}

TEST(TabelaCatalogo, CarregaVERSAOXMLEmQualquerCaixaOrdenadoPorDescricao) {
  testes::PastaTemp pasta;
  // The file name is written in upper case and is still found, and one row has an empty
  // description.
  EscrevePacote(pasta / "VERSAO.XML", {testes::Linha("z.exe", "zebra", "XX"), testes::Linha("b.exe", "Álcool", "XX"),
                                       testes::Linha("c.exe", "Beta", "XX"), testes::Linha("a.exe", "alcool", "XX"),
                                       testes::Linha("d.exe", "", "XX")});
  TabelaCatalogo t;
  t.Carrega(pasta.caminho(), "");
  ASSERT_TRUE(t.Aberta());
  // Expected order: the empty description first, then sorting without regard to case or accent,
  // with "alcool" ahead of "Álcool" and both ahead of "Beta".
  EXPECT_EQ(Descricoes(t), (std::vector<std::string>{"", "alcool", "Álcool", "Beta", "zebra"}));
}

TEST(TabelaCatalogo, LocalizaExatoNoQueOFiltroMostra) {
  TabelaCatalogo t;
  // With this filter, the expectations below show folha.exe and betakova8.exe hidden and three
  // rows visible.
  t.CarregaRegistros(testes::CatalogoFixture(), FiltroVerificacao("SP", false));
  EXPECT_NE(t.Localiza("kova8.exe"), nullptr);
  EXPECT_EQ(t.Localiza("KOVA8.EXE"), nullptr);  // case-sensitive
  EXPECT_EQ(t.Localiza("folha.exe"), nullptr);  // hidden by the filter
  EXPECT_EQ(t.Localiza("betakova8.exe"), nullptr);
  // Filtering off shows every row (the store step); back on, the same text applies.
  t.DefineFiltrado(false);
  EXPECT_EQ(t.Quantidade(), testes::CatalogoFixture().size());
  EXPECT_NE(t.Localiza("folha.exe"), nullptr);
  t.DefineFiltrado(true);
  // Turning filtering back on restores the same three rows, because the filter text was kept while
  // filtering was off.
  EXPECT_EQ(t.Quantidade(), 3u);
  t.DefineFiltro(kFiltroRenovador);
  ASSERT_EQ(t.Quantidade(), 1u);
  EXPECT_EQ(t[0].VERSAO, 80261);
}

// Every name of a large table is found; of two rows with one ARQUIVO, the first
// in DESCRICAO order.
TEST(TabelaCatalogo, LocalizaAPrimeiraVisivelDeCadaNome) {
  // There are 3000 records but only 2000 names: records 2000 to 2999 reuse m0 to m999 with "a"
  // descriptions, which sort ahead of the "z" ones. For example, m5.exe is on "z5" and "a2005",
  // and the lookup must return "a2005".
  std::vector<RegistroCatalogo> registros(3000);
  for (std::size_t i = 0; i < registros.size(); ++i) {
    registros[i].ARQUIVO = "m" + std::to_string(i % 2000) + ".exe";
    registros[i].DESCRICAO = (i < 2000 ? "z" : "a") + std::to_string(i);
  }
  TabelaCatalogo t;
  t.CarregaRegistros(registros, "");
  for (std::size_t i = 0; i < 2000; ++i) {
    const auto* r = t.Localiza("m" + std::to_string(i) + ".exe");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->DESCRICAO, (i < 1000 ? "a" + std::to_string(i + 2000) : "z" + std::to_string(i)));
  }
  // i % 2000 never reaches 2000, so no record has this name.
  EXPECT_EQ(t.Localiza("m2000.exe"), nullptr);
  EXPECT_EQ(t.Localiza(""), nullptr);
}

TEST(TabelaCatalogo, FalhaDeCargaDeixaATabelaFechada) {
  testes::PastaTemp pasta;
  TabelaCatalogo t;
  t.CarregaRegistros(testes::CatalogoFixture(), "");
  // The folder is empty, so the load throws, and the rows loaded just before are dropped rather
  // than kept.
  EXPECT_THROW(t.Carrega(pasta.caminho(), ""), errors::Erro);  // no versao.xml
  EXPECT_FALSE(t.Aberta());
  EXPECT_EQ(t.Quantidade(), 0u);

  pasta.escreve("versao.xml",
                "<DATAPACKET><ROWDATA><ROW ARQUIVO=\"a\"/><ROW DATA=\"2024-13-45\"/></ROWDATA></DATAPACKET>");
  t.Carrega(pasta.caminho(), "");  // the row with a bad value is skipped and named
  EXPECT_EQ(t.Quantidade(), 1u);
  ASSERT_EQ(t.Recusadas().size(), 1u);
  EXPECT_NE(t.Recusadas()[0].find("registro 2, campo DATA"), std::string::npos);

  // A filter expression with no value after "=" throws and closes the table even though the
  // records themselves are fine.
  EXPECT_THROW(t.CarregaRegistros(testes::CatalogoFixture(), "ARQUIVO = "), errors::Erro);
  EXPECT_FALSE(t.Aberta());
}

}  // namespace
}  // namespace kova::catalog

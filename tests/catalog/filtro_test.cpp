/*
 * Checks the filter language that selects catalogue rows. It covers comparisons with = and <>, a
 * trailing * for a prefix match, AND binding tighter than OR, parentheses, and quoted values. It
 * also checks the exact texts built by FiltroVerificacao, FiltroEstadoLista and FiltroArquivo. The
 * filters are run through TabelaCatalogo against the fixture catalogue, and malformed texts must
 * throw errors::Erro.
 */
#include "catalog/filtro.h"

#include <gtest/gtest.h>

#include "catalog/tabela_catalogo.h"
#include "errors/erro.h"
#include "fixture_catalogo.h"

namespace kova::catalog {
namespace {

// Loads the fixture catalogue through the filter and returns the ARQUIVO of each kept row, in the
// table's line order.
std::vector<std::string> Arquivos(const std::string& filtro) {
  TabelaCatalogo t;
  t.CarregaRegistros(testes::CatalogoFixture(), filtro);
  std::vector<std::string> v;
  for (const auto* r : t.Linhas()) v.push_back(r->ARQUIVO);
  return v;
}

struct CasoCheck {
  std::string estado;
  bool beta;
  std::vector<std::string> esperados;  // in DESCRICAO order
};

TEST(Filtro, ListaDoCheckPorEstadoEBeta) {
  const std::vector<CasoCheck> casos = {
      {"", false, {"kova9.chm", "kova8.exe", "folha.exe", "orcamento.exe", "tributos.exe"}},
      {"TODOS", false, {"kova9.chm", "kova8.exe", "folha.exe", "orcamento.exe", "tributos.exe"}},
      {"SP", false, {"kova9.chm", "kova8.exe", "orcamento.exe"}},
      {"MG", false, {"kova9.chm", "kova8.exe", "folha.exe"}},
      {"",
       true,
       {"kova9.chm", "betakova9.chm", "kova8.exe", "betakova8.exe", "folha.exe", "orcamento.exe", "tributos.exe"}},
      {"SP", true, {"kova9.chm", "betakova9.chm", "kova8.exe", "betakova8.exe", "orcamento.exe"}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Arquivos(FiltroVerificacao(c.estado, c.beta)), c.esperados) << c.estado << " beta=" << c.beta;
  }
}

TEST(Filtro, TextosExatos) {
  // The exact text, doubled spaces included: the updater, the turbo downloader, the 7z libraries
  // and their beta copies are excluded, followed by the state condition.
  EXPECT_EQ(FiltroVerificacao("SP", false),
            " (ARQUIVO <> 'beta*') AND  (ARQUIVO <> '" + kArquivoRenovador +
                "') AND (ARQUIVO <> 'turbo_baixador.exe') AND (ARQUIVO <> '7z.dll') AND (ARQUIVO <> '7za.dll') AND  "
                "(ARQUIVO <> 'beta" +
                kArquivoRenovador +
                "') AND (ARQUIVO <> 'betaturbo_baixador.exe') AND (ARQUIVO <> 'beta7z.dll') AND (ARQUIVO <> "
                "'beta7za.dll')  AND (ESTADO = 'XX' OR ESTADO = 'SP')");
  EXPECT_EQ(FiltroEstadoLista("SP"), " ESTADO = 'XX' OR ESTADO = 'SP'");
  EXPECT_EQ(FiltroArquivo("7z.dll"), " ARQUIVO = '7z.dll' ");
}

TEST(Filtro, OutrosTextosDoSistema) {
  EXPECT_EQ(Arquivos(kFiltroRenovador), std::vector<std::string>{kArquivoRenovador});
  EXPECT_EQ(Arquivos(FiltroArquivo("7za.dll")), std::vector<std::string>{"7za.dll"});
  EXPECT_EQ(Arquivos(FiltroArquivo("turbo_baixador.exe")), std::vector<std::string>{"turbo_baixador.exe"});
  // Module list at show time: XX and SP rows, updater rows included.
  auto sp = Arquivos(FiltroEstadoLista("SP"));
  // XX and SP rows of the fixture, including the updater's files, which this filter does not
  // exclude.
  EXPECT_EQ(sp.size(), 13u);
  EXPECT_EQ(std::count(sp.begin(), sp.end(), "folha.exe"), 0);
  EXPECT_EQ(std::count(sp.begin(), sp.end(), "tributos.exe"), 0);
  // An empty filter keeps every row.
  EXPECT_EQ(Arquivos("").size(), testes::CatalogoFixture().size());
}

TEST(Filtro, EstrelaComparaPrefixoEmIgualEDiferente) {
  RegistroCatalogo r;
  r.ARQUIVO = "betakova8.exe";
  EXPECT_TRUE(Filtro("ARQUIVO = 'beta*'").Aceita(r));
  EXPECT_FALSE(Filtro("ARQUIVO <> 'beta*'").Aceita(r));
  EXPECT_FALSE(Filtro("ARQUIVO = 'beta'").Aceita(r));  // no star: the whole text
  r.ARQUIVO = "kova8beta.exe";
  EXPECT_TRUE(Filtro("ARQUIVO <> 'beta*'").Aceita(r));
  // AND binds tighter than OR; parentheses change it.
  r.ESTADO = "SP";
  // This reads as XX OR (SP AND x): false OR (true AND false) gives false, because ARQUIVO is
  // "kova8beta.exe" and not 'x'.
  EXPECT_TRUE(Filtro("ESTADO = 'XX' OR ESTADO = 'SP' AND ARQUIVO = 'x'").Aceita(r) == false);
  EXPECT_TRUE(Filtro("ESTADO = 'SP' OR ESTADO = 'XX' AND ARQUIVO = 'x'").Aceita(r));
  EXPECT_FALSE(Filtro("(ESTADO = 'SP' OR ESTADO = 'XX') AND ARQUIVO = 'x'").Aceita(r));
}

TEST(Filtro, ValorComAspasNaoMudaAExpressao) {
  RegistroCatalogo r;
  // The value carries a quote and an OR; the filter must compare it as one whole value, so it
  // accepts this row and rejects MG instead of accepting every state.
  r.ESTADO = "X' OR ESTADO <> '";
  auto texto = FiltroEstadoLista(r.ESTADO);
  Filtro f(texto);
  EXPECT_TRUE(f.Aceita(r));
  r.ESTADO = "MG";
  EXPECT_FALSE(f.Aceita(r));
}

TEST(Filtro, TextosInvalidosSaoErro) {
  // In order: a missing value, a missing operator, an unclosed parenthesis, a dangling AND, an
  // unknown field, an unclosed quote, an extra value, and an unknown operator.
  for (const char* texto : {"ARQUIVO = ", "ARQUIVO 'x'", "(ARQUIVO = 'x'", "ARQUIVO = 'x' AND", "NADA = 'x'",
                            "ARQUIVO = 'x", "ARQUIVO = 'x' 'y'", "ARQUIVO ! 'x'"}) {
    EXPECT_THROW(Filtro{texto}, errors::Erro) << texto;
  }
}

}  // namespace
}  // namespace kova::catalog

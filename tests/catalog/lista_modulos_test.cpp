/*
 * Tests ListaModulos, the model of the module list filled from a filtered TabelaCatalogo. It holds
 * one item for each visible row, in the table's order. Each item's caption is the file name, only
 * the first of its five subitems (the description) is filled, and none starts ticked. Row colours
 * come from the position and the tick state.
 */
#include "catalog/lista_modulos.h"

#include <gtest/gtest.h>

#include "fixture_catalogo.h"

namespace kova::catalog {
namespace {

TEST(ListaModulos, PreencheNaOrdemDaTabelaComQuatroSubitensVazios) {
  TabelaCatalogo t;
  // The SP filter leaves three fixture rows. The list follows the table's order, so kova9.chm
  // comes before kova8.exe even though the fixture lists it later.
  t.CarregaRegistros(testes::CatalogoFixture(), FiltroVerificacao("SP", false));
  ListaModulos lista;
  lista.Preenche(t);
  ASSERT_EQ(lista.Quantidade(), 3u);
  EXPECT_EQ(lista[0].caption, "kova9.chm");
  EXPECT_EQ(lista[1].caption, "kova8.exe");
  EXPECT_EQ(lista[1].subitens, (std::array<std::string, 5>{"Contabilidade Pública", "", "", "", ""}));
  EXPECT_FALSE(lista[1].marcado);
  EXPECT_EQ(lista.Marcados(), 0u);

  // A filter that matches nothing empties the list on the next Preenche, so Preenche replaces the
  // items and does not append.
  t.DefineFiltro("ARQUIVO = 'nenhum'");
  lista.Preenche(t);
  EXPECT_EQ(lista.Quantidade(), 0u);
}

TEST(ListaModulos, CoresPorPosicaoEMarca) {
  struct Caso {
    std::size_t posicao;
    bool marcado;
    Cor fundo;
  };
  // Unticked rows alternate by position (even 247,247,239; odd 239,239,230). Ticked rows take one
  // colour whatever their position, and text is always black.
  const Caso casos[] = {
      {0, false, {247, 247, 239}}, {1, false, {239, 239, 230}}, {2, false, {247, 247, 239}},
      {0, true, {247, 222, 156}},  {1, true, {247, 222, 156}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(CoresDaLinha(c.posicao, c.marcado), (CoresLinha{{0, 0, 0}, c.fundo})) << c.posicao << c.marcado;
  }
  EXPECT_EQ(kCorImpar, (Cor{239, 239, 230}));  // the list's own background

  // Ticking repaints in the ticked colour; unticking returns to the stripe.
  ListaModulos lista;
  lista.Adiciona(testes::Linha("a.exe", "A", "XX"));
  lista.Adiciona(testes::Linha("b.exe", "B", "XX"));
  lista[1].marcado = true;
  EXPECT_EQ(lista.Cores(1).fundo, kCorMarcada);
  EXPECT_EQ(lista.Marcados(), 1u);
  lista[1].marcado = false;
  // Unticking row 1 brings back the odd stripe, so the colour follows the current value of
  // marcado.
  EXPECT_EQ(lista.Cores(1).fundo, kCorImpar);
}

TEST(ListaModulos, Colunas) {
  EXPECT_STREQ(kColunasLista[1].titulo, "MÓDULOS DO SISTEMA");
  EXPECT_STREQ(kColunasLista[2].titulo, "Vrs. / Data Web");
  EXPECT_STREQ(kColunasLista[3].titulo, "Vrs. / Data PC");
  EXPECT_STREQ(kColunasLista[4].titulo, "Tamanho Web");
  EXPECT_EQ(kColunasLista[4].alinhamento, Alinhamento::Direita);
  EXPECT_STREQ(kColunasLista[5].titulo, "Data UpLoad");
}

}  // namespace
}  // namespace kova::catalog

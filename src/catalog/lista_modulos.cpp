/*
 * Fills the module list from a catalog table and picks each row's colours: marked rows are
 * highlighted and the others alternate by position.
 */
#include "catalog/lista_modulos.h"

#include <algorithm>

namespace kova::catalog {

CoresLinha CoresDaLinha(std::size_t posicao, bool marcado) {
  if (marcado) return {kCorTexto, kCorMarcada};
  // Position 0 gets kCorPar, 1 gets kCorImpar, and 2 gets kCorPar again.
  return {kCorTexto, posicao % 2 == 1 ? kCorImpar : kCorPar};
}

LinhaModulo& ListaModulos::Adiciona(const RegistroCatalogo& r) {
  LinhaModulo l;
  l.caption = r.ARQUIVO;
  l.subitens[0] = r.DESCRICAO;
  linhas_.push_back(std::move(l));
  // The reference lasts only until an insertion reallocates linhas_.
  return linhas_.back();
}

void ListaModulos::Preenche(const TabelaCatalogo& tabela) {
  Limpa();
  linhas_.reserve(tabela.Quantidade());
  for (const auto* r : tabela.Linhas()) Adiciona(*r);
}

std::size_t ListaModulos::Marcados() const {
  return static_cast<std::size_t>(
      std::count_if(linhas_.begin(), linhas_.end(), [](const auto& l) { return l.marcado; }));
}

}  // namespace kova::catalog

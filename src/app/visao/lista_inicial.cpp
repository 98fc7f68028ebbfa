/*
 * Fills the module list at show time, either from the catalog file found in CAMINHO_ESQUEMA,
 * loaded with the chosen state's filter, or from the built-in entries.
 */
#include "app/visao/lista_inicial.h"

#include "app/visao/modulos_padrao.h"
#include "catalog/filtro.h"
#include "platform/arquivos.h"

namespace kova::app {

bool PreencheListaDoCatalogo(install::EstadoAtualizador& estado, const std::function<void()>& buscaCatalogo) {
  const std::filesystem::path pasta = estado.CAMINHO_ESQUEMA;
  if (!platform::ProcuraSemCaixa(pasta, catalog::kArquivoCatalogo)) return false;
  std::string filtro;
  if (estado.estadoEscolhido()) filtro = catalog::FiltroEstadoLista(estado.configuracao.estado);
  // The list is cleared before loading, so a load that throws leaves it empty rather than stale.
  estado.lista.Limpa();
  try {
    estado.cdsXML.Carrega(pasta, filtro);
  } catch (const std::exception&) {
    // Without a fetcher the first error propagates; a failure of the second load is not caught
    // here.
    if (!buscaCatalogo) throw;
    buscaCatalogo();
    estado.cdsXML.Carrega(pasta, filtro);
  }
  estado.lista.Preenche(estado.cdsXML);
  estado.cdsXML.Fecha();
  return true;
}

void PreencheListaPadrao(catalog::ListaModulos& lista) {
  lista.Limpa();
  for (const auto& m : ModulosPadrao()) {
    catalog::RegistroCatalogo r;
    r.ARQUIVO = m.arquivo;
    r.DESCRICAO = m.descricao;
    lista.Adiciona(r);
  }
}

}  // namespace kova::app

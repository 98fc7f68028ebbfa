#pragma once
// The module list at show time: from the local catalog, or the built-in entries.
#include <functional>

#include "install/estado_atualizador.h"

namespace kova::app {

// When "versao.xml" lies in CAMINHO_ESQUEMA: fills the list from it with the
// state filter and returns true. A catalog that fails to load is fetched again
// by `buscaCatalogo` (which unpacks it into the folder) and loaded once more.
bool PreencheListaDoCatalogo(install::EstadoAtualizador& estado, const std::function<void()>& buscaCatalogo);
void PreencheListaPadrao(catalog::ListaModulos& lista);

}  // namespace kova::app

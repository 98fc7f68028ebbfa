/*
 * Replaces the local catalog in order: the current one is moved aside as the old copy, the
 * caller's fetch runs, and any fetched archive is unpacked. Unpacking errors are swallowed, so the
 * final check for a catalog file is what reports failure.
 */
#include "catalog/substitui_catalogo.h"

#include <optional>
#include <system_error>

#include "catalog/descompacta.h"
#include "catalog/tabela_catalogo.h"
#include "errors/erro.h"
#include "platform/arquivos.h"

namespace kova::catalog {

namespace fs = std::filesystem;

namespace {

void GiraCatalogo(const fs::path& pasta) {
  std::error_code ec;  // a failed delete or rename is not an error here
  if (auto antigo = platform::ProcuraSemCaixa(pasta, kArquivoCatalogoAntigo)) fs::remove(*antigo, ec);
  if (auto atual = platform::ProcuraSemCaixa(pasta, kArquivoCatalogo)) {
    // Once the rename succeeds, any catalog found later came from this fetch and not from the
    // previous one.
    fs::rename(*atual, pasta / kArquivoCatalogoAntigo, ec);
  }
}

void DescompactaCatalogo(const fs::path& pasta, platform::PortaUI* ui) {
  auto zip = platform::ProcuraSemCaixa(pasta, kArquivoCatalogoZip);
  if (!zip) return;
  std::optional<ProgressoDescompactacao> progresso;
  if (ui) progresso.emplace(*ui);
  try {
    DescompactaArquivo(pasta, *zip, progresso ? &*progresso : nullptr);
  } catch (const errors::Erro&) {
    // the missing catalog below is the error the user sees
  }
  // Reached whether or not unpacking failed, so the bar is reset either way.
  if (progresso) progresso->Zera();
}

}  // namespace

void SubstituiCatalogoLocal(const fs::path& pasta, const std::function<void()>& busca, platform::PortaUI* ui) {
  GiraCatalogo(pasta);
  busca();
  DescompactaCatalogo(pasta, ui);
  // Also thrown when the fetch left no archive at all.
  if (!platform::ProcuraSemCaixa(pasta, kArquivoCatalogo)) throw errors::Erro(kErroCatalogoAusente);
}

}  // namespace kova::catalog

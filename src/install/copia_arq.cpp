/*
 * Streams the source through a reader into a new file in the destination's folder, block by block,
 * and calls Conclui once the last block is written.
 */
#include "install/copia_arq.h"

#include <filesystem>
#include <vector>

#include "errors/erro.h"
#include "platform/escrita_segura.h"

namespace kova::install {

bool CopiaArq(const std::string& Origem, const std::string& Destino) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With the error_code overload, an unreadable path counts as missing instead of throwing a
  // filesystem error.
  if (!fs::is_regular_file(Origem, ec)) throw errors::Erro("Arquivo não encontrado!");
  const fs::path destino(Destino);
  platform::ArquivoLido in{fs::path(Origem)};
  platform::ArquivoNovo out(platform::Pasta(destino.parent_path()), destino.filename().string(),
                            platform::kModoArquivo);
  std::vector<char> bloco(1024 * 1024);
  while (const std::size_t n = in.Le(bloco.data(), bloco.size())) out.Escreve(bloco.data(), n);
  out.Conclui();
  return true;
}

}  // namespace kova::install

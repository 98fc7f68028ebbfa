/*
 * Writes or removes single files through the safe writer, putting the affected path into each
 * error message.
 */
#include "platform/arquivo_inteiro.h"

#include <cerrno>
#include <cstring>

#include "errors/erro.h"
#include "platform/escrita_segura.h"

namespace kova::platform {

namespace fs = std::filesystem;

void GravaArquivoInteiro(const fs::path& arquivo, const std::string& conteudo, mode_t modo) {
  const fs::path pasta = arquivo.parent_path();
  try {
    // Missing folders get 0755 whatever the umask.
    GravaArquivo(AbreOuCriaPasta(pasta), arquivo.filename().string(), conteudo, modo);
  } catch (const std::exception& e) {
    // Any std::exception from creating the folder or writing is rethrown with the folder's name
    // prefixed.
    throw errors::Erro("Não foi possível gravar em \"" + pasta.string() + "\": " + e.what());
  }
}

void ApagaArquivoSeExiste(const fs::path& arquivo) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present and is removed
  // itself; a status error is treated as absent.
  if (!fs::exists(fs::symlink_status(arquivo, ec))) return;
  if (!ApagaEntrada(Pasta(arquivo.parent_path()), arquivo.filename().string()))
    throw errors::Erro("Não foi possível apagar \"" + arquivo.string() + "\": " + std::strerror(errno));
}

}  // namespace kova::platform

/*
 * A file counts as private when it exists and other accounts cannot read it.
 */
#include "privado.h"

#include "platform/arquivos.h"

namespace kova::testes {

bool ArquivoPrivado(const std::filesystem::path& arquivo) {
  return platform::ArquivoExiste(arquivo) && !platform::LegivelPorOutros(arquivo);
}

}  // namespace kova::testes

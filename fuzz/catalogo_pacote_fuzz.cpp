// The catalog comes from the network: its reader and the filter parser must
// answer any bytes with a value or with errors::Erro, never anything else, and
// a packet read and written again must read back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalog/filtro.h"
#include "catalog/pacote_dados.h"
#include "errors/erro.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string bytes(reinterpret_cast<const char*>(dados), tamanho);
  try {
    auto registros = kova::catalog::LePacoteTexto(bytes, "fuzz");
    // What we write, we read back identically.
    if (kova::catalog::LePacoteTexto(kova::catalog::GeraPacote(registros), "fuzz") != registros) __builtin_trap();
  } catch (const kova::errors::Erro&) {
  }
  try {
    kova::catalog::Filtro filtro(bytes);
    filtro.Aceita({});
  } catch (const kova::errors::Erro&) {
  }
  return 0;
}

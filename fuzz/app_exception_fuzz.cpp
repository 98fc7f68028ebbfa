// Error messages come from the database server, the network and the files: the
// application's exception handler must answer any message of any kind, with
// either handler in force, without failing, and keep a valid text valid.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "errors/app_exception.h"
#include "errors/erro.h"
#include "platform/codificacao.h"

namespace {

using namespace kova::errors;

void Verifica(const std::exception& e, bool valido) {
  for (auto t : {Tratamento::AppException, Tratamento::TrataExcecao}) {
    const auto aviso = AvisoDaExcecao(e, t);
    if (aviso && valido && !kova::platform::Utf8Valido(aviso->texto)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  // The first four bytes choose a Firebird status code; all of them are the message.
  std::uint32_t codigo = 335544321;
  if (tamanho >= 4) std::memcpy(&codigo, dados, 4);
  const std::string m(reinterpret_cast<const char*>(dados), tamanho);
  const bool valido = kova::platform::Utf8Valido(m);
  Verifica(ErroFirebird(335544000 + codigo % 1000, m), valido);
  Verifica(ErroBanco(m), valido);
  Verifica(ErroDataset(m), valido);
  Verifica(ErroConversao(m), valido);
  Verifica(Erro(m), valido);
  return 0;
}

// The records come from other programs: every reader must take any bytes
// without fault, and what it reads must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "errors/erro.h"
#include "schedule/mensagens_processos.h"
#include "schedule/registros_mensagem.h"

using namespace kova::schedule;

namespace {

template <class Le, class Monta>
void IdaEVolta(const std::string& bytes, Le le, Monta monta) {
  const auto lido = le(bytes);
  if (le(monta(lido)) != lido) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string bytes(reinterpret_cast<const char*>(dados), tamanho);
  const TEvCriptografa c("*@!?");
  IdaEVolta(bytes, LeConsultaServidor, MontaConsultaServidor);
  IdaEVolta(
      bytes, [&](const std::string& b) { return LeRespostaAutorizacao(c, b); },
      [&](const RespostaAutorizacao& r) { return MontaRespostaAutorizacao(c, r); });
  IdaEVolta(
      bytes, [&](const std::string& b) { return LePedidoModulo(c, b); },
      [&](const PedidoModulo& p) { return MontaPedidoModulo(c, p); });
  IdaEVolta(
      bytes, [&](const std::string& b) { return LeRespostaModulo(c, b); },
      [&](const RespostaModulo& r) { return MontaRespostaModulo(c, r); });
  if (auto p = LePedidoAutorizacao(c, bytes))
    if (LePedidoAutorizacao(c, MontaPedidoAutorizacao(c, *p)) != p) __builtin_trap();
  // The updater's decision on a request: a reply, nothing, or a conversion error.
  try {
    DecideAutorizacao(bytes, {"*@!?", "QTSKOVA8RENOVADOR1"}, true);
  } catch (const kova::errors::ErroConversao&) {
  }
  return 0;
}

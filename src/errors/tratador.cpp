/*
 * Routes the exception in flight to a handler, and keeps an error's text for callers that report
 * failures themselves.
 */
#include "errors/tratador.h"

#include <cstdio>

#include "errors/erro.h"

namespace kova::errors {

void TrataExcecaoAtual(TratadorExcecao& t) noexcept {
  try {
    try {
      throw;
    } catch (const std::exception& e) {
      t.AppException(e);
    } catch (...) {
      t.AppException(Erro("Erro de tipo desconhecido"));
    }
  } catch (...) {
    std::fputs("Erro ao tratar um erro\n", stderr);
  }
}

void GuardaErro::AppException(const std::exception& e) {
  texto = *e.what() ? e.what() : "erro desconhecido";
  const auto* erro = dynamic_cast<const Erro*>(&e);
  detalhe = erro ? erro->detalhe() : "";
}

}  // namespace kova::errors

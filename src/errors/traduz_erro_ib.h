#pragma once
// Portuguese texts for the status codes of the Firebird client library.
#include <optional>
#include <string>

#include "errors/erro.h"

namespace kova::errors {

// The text for a status code, with the error's own message appended for the
// codes that carry it; empty for a code that is not listed.
std::optional<std::string> TraduzErroIB(long codigo, const std::string& mensagem);
std::optional<std::string> TraduzErroIB(const ErroFirebird& e);

}  // namespace kova::errors

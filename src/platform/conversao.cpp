/*
 * Parses integers in decimal or in hex with a "$" or "0x" prefix. Leading blanks and one sign are
 * allowed; trailing text is not. ParaInteiro turns a failure into ErroConversao.
 */
#include "platform/conversao.h"

#include <charconv>
#include <climits>

#include "errors/erro.h"

namespace kova::platform {

std::optional<int> InteiroDe(const std::string& texto) {
  std::size_t i = 0;
  while (i < texto.size() && (texto[i] == ' ' || texto[i] == '\t')) ++i;
  bool negativo = false;
  if (i < texto.size() && (texto[i] == '-' || texto[i] == '+')) negativo = texto[i++] == '-';
  int base = 10;
  if (i < texto.size() && texto[i] == '$') {
    base = 16, ++i;
  } else if (i + 1 < texto.size() && texto[i] == '0' && (texto[i + 1] == 'x' || texto[i + 1] == 'X')) {
    base = 16, i += 2;
  }
  // from_chars accepts its own '-', so this blocks a second sign as in "--5"; an empty digit part,
  // as in "0x", fails too.
  if (i >= texto.size() || texto[i] == '-' || texto[i] == '+') return std::nullopt;
  long long v = 0;
  const char* fim = texto.data() + texto.size();
  auto [p, ec] = std::from_chars(texto.data() + i, fim, v, base);
  // Trailing characters, spaces included, leave p short of the end and fail.
  if (ec != std::errc() || p != fim) return std::nullopt;
  if (negativo) v = -v;
  // Parsed as long long, so "-2147483648" negates to INT_MIN and fits, while "2147483648" is
  // refused.
  if (v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

int ParaInteiro(const std::string& texto) {
  if (auto v = InteiroDe(texto)) return *v;
  throw errors::ErroConversao("'" + texto + "' não é um valor inteiro válido");
}

}  // namespace kova::platform

/*
 * Reads and writes numbers with a decimal comma regardless of the C locale. LeNumero checks the
 * text's shape by hand, then swaps ',' for '.' and lets strtod convert it. FormataNumero goes the
 * other way.
 */
#include "store/numero.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "errors/erro.h"
#include "platform/arquivos.h"

namespace kova::store {

namespace {

bool Digitos(const std::string& s, std::size_t& i) {
  const std::size_t inicio = i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  return i > inicio;
}

}  // namespace

double LeNumero(const std::string& texto) {
  const std::string s = platform::Trim(texto);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool ok = Digitos(s, i);
  if (i < s.size() && s[i] == ',') {
    ++i;
    // A digit on either side of the comma is enough: ",5" and "5," pass, "," alone fails.
    ok = Digitos(s, i) || ok;
  }
  if (ok && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // The exponent needs digits: "1E" and "1E+" fail.
    ok = Digitos(s, i);
  }
  if (!ok || i != s.size()) throw errors::ErroConversao("'" + texto + "' não é um valor de ponto flutuante válido");
  std::string c = s;
  for (char& ch : c)
    if (ch == ',') ch = '.';
  return std::strtod(c.c_str(), nullptr);  // digits, '.', 'e' only: the same in every locale
}

std::string FormataNumero(double v) {
  char buf[64];
  // 3.0 gives "3", while 2.5 goes through "%.15G" as "2.5" and comes back as "2,5".
  if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.15G", v);
  std::string r = buf;
  for (char& ch : r)
    if (ch == '.') ch = ',';
  return r;
}

}  // namespace kova::store

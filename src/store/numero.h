#pragma once
// Numbers as text in the Brazilian format (decimal ","), whatever the locale.
#include <string>

namespace kova::store {

// "[+-]digits[,digits][E[+-]digits]" after trimming; raises errors::ErroConversao
// with "'texto' não é um valor de ponto flutuante válido" otherwise.
double LeNumero(const std::string& texto);
// Whole numbers without decimals; others with "," and up to 15 significant digits.
std::string FormataNumero(double v);

}  // namespace kova::store

#pragma once
// Text to number as the suite's Pascal code does it (StrToInt): blanks before
// the digits, an optional sign, decimal digits, or "$"/"0x" hexadecimal.
#include <optional>
#include <string>

namespace kova::platform {

// Empty when the text is not a whole number that fits an int.
std::optional<int> InteiroDe(const std::string& texto);
// Raises errors::ErroConversao with "'texto' não é um valor inteiro válido".
int ParaInteiro(const std::string& texto);

}  // namespace kova::platform

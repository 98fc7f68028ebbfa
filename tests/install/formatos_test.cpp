/*
 * Checks that FormataTamanho renders any double with dot thousands separators and two decimals
 * after a comma: 0.125 becomes 0,13, -0.001 loses its sign, and NaN or infinity become 0,00.
 */
#include "install/formatos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kova::install {
namespace {

TEST(Formatos, TamanhoDeQualquerNumero) {
  const std::pair<double, const char*> casos[] = {
      {0, "0,00"},
      {1234.5, "1.234,50"},
      {0.125, "0,13"},
      {-2.5, "-2,50"},
      {-0.001, "0,00"},
      {1e9, "1.000.000.000,00"},
      {1e17, "100.000.000.000.000.000,00"},
      {NAN, "0,00"},
      {INFINITY, "0,00"},
  };
  for (const auto& [kb, texto] : casos) EXPECT_EQ(FormataTamanho(kb), texto) << kb;
  const std::string maior = FormataTamanho(std::numeric_limits<double>::max());
  // The largest double has 309 integer digits, which take 102 dots.
  EXPECT_EQ(maior.size(), 309u + 102u + 3u);  // digits, thousands dots, ",00"
}

}  // namespace
}  // namespace kova::install

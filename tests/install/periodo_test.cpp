/*
 * Checks the text Periodo gives for the span from a due moment to the current one, including a
 * span across a leap February and one of over a century, and "0" when the current moment is
 * earlier. PartesDoPeriodo reports a positive part only when the current moment is strictly later,
 * and never when it is equal.
 */
#include "install/periodo.h"

#include <gtest/gtest.h>

namespace kova::install {
namespace {

using platform::DataHora;

TEST(Periodo, Textos) {
  struct Caso {
    DataHora venc, atual;
    std::string esperado;
  } casos[] = {
      {{2024, 1, 1, 10, 0, 0}, {2024, 1, 11, 13, 0, 5}, "10305"},
      {{2024, 1, 31, 17, 45}, {2024, 1, 31, 17, 46}, "0010"},
      {{2024, 1, 31, 17, 45}, {2024, 1, 31, 17, 45}, "0000"},
      {{2024, 2, 1, 0, 0}, {2024, 1, 31, 23, 59}, "0"},
      {{2023, 12, 31, 23, 59}, {2024, 3, 1, 0, 0}, "60010"},  // across a leap February
      {{1900, 1, 1, 0, 0}, {2024, 1, 1, 0, 0}, "45290000"},
  };
  for (const auto& c : casos) EXPECT_EQ(Periodo(c.venc, c.atual), c.esperado);
}

TEST(Periodo, PartesPositivasSoQuandoPosterior) {
  EXPECT_TRUE(PartesDoPeriodo({2024, 1, 31, 17, 44}, {2024, 1, 31, 17, 45}).algumaPositiva());
  EXPECT_FALSE(PartesDoPeriodo({2024, 1, 31, 17, 45}, {2024, 1, 31, 17, 45}).algumaPositiva());
  EXPECT_FALSE(PartesDoPeriodo({2024, 1, 31, 17, 46}, {2024, 1, 31, 17, 45}).algumaPositiva());
}

}  // namespace
}  // namespace kova::install

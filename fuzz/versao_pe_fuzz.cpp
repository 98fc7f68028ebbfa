// libFuzzer target: the PE version reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "platform/versao_pe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  auto v = kova::platform::LeVersaoPE(std::span<const std::uint8_t>(dados, n));
  if (v) (void)v->texto();
  return 0;
}

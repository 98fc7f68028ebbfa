/*
 * Implements the shared benchmark helpers: the error handler that reports and exits with 1, and
 * the seeded writer of test data.
 */
#include "apoio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

namespace kova::bench {

void TratadorQueAborta::AppException(const std::exception& e) {
  std::fprintf(stderr, "%s: %s\n", programa_.c_str(), e.what());
  std::exit(1);
}

void EscreveDados(const std::filesystem::path& p, std::size_t tamanho, unsigned semente) {
  std::mt19937_64 rng(semente);
  std::vector<std::uint64_t> bloco(8192);
  std::ofstream f(p, std::ios::binary);
  // Only whole 64 KiB blocks are written, so 100000 requested bytes yield 131072.
  for (std::size_t escrito = 0, i = 0; escrito < tamanho; escrito += 65536, ++i) {
    // Every fifth block (i = 4, 9, 14…) is the repeated text.
    if (i % 5 == 4) {
      std::fill(bloco.begin(), bloco.end(), 0x2061726564616F4CULL);  // "Loadera " repeated
    } else {
      for (auto& w : bloco) w = rng();
    }
    f.write(reinterpret_cast<const char*>(bloco.data()), 65536);
  }
}

}  // namespace kova::bench

#pragma once
// The list shown when no local catalog exists yet.
#include <array>

namespace kova::app {

struct ModuloPadrao {
  const char* arquivo;  // lower-case file name
  const char* descricao;
};

const std::array<ModuloPadrao, 58>& ModulosPadrao();

}  // namespace kova::app

#include <cstdio>
#include <cstring>

#include "versao.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", kova::kVersaoProjeto);
    return 0;
  }
  std::printf("Atualizador de Sistemas %s\n", kova::kVersaoProjeto);
  return 0;
}

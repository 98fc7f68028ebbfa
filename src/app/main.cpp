#include <cstdio>
#include <cstring>

#include "app/aplicacao.h"
#include "app/headless.h"
#include "versao.h"

int main(int argc, char** argv) {
  if (auto codigo = kova::app::ExecutaSemJanela(argc, argv)) return *codigo;
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", kova::kVersaoProjeto);
    return 0;
  }
  return kova::app::ExecutaJanela(argc, argv);
}

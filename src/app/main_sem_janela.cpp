// renovadord: the updater without its window, for servers without a desktop.
// The same command line as renovador; where renovador opens its window, this
// program explains that it has none.
#include <cstdio>

#include "app/headless.h"
#include "app/linha_comando.h"

int main(int argc, char** argv) {
  if (auto codigo = kova::app::ExecutaSemJanela(argc, argv)) return *codigo;
  std::fprintf(stderr, "renovadord: este programa não tem janela; use a janela \"renovador\" ou uma opção.\n\n%s",
               kova::app::kUso);
  return kova::app::kCodigoUsoInvalido;
}

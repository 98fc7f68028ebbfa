#include "app/aplicacao.h"
#include "app/headless.h"
#include "versao.h"

// This build's version inside its own file, where kova-publica reads it.
[[gnu::used]] static const char kVersaoNoArquivo[] = KOVA_MARCA_VERSAO KOVA_VERSAO_PROJETO;

int main(int argc, char** argv) {
  if (auto codigo = kova::app::ExecutaSemJanela(argc, argv)) return *codigo;
  return kova::app::ExecutaJanela(argc, argv);
}

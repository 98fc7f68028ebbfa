/*
 * Tries the windowless front end first; when it returns no code, the window runs.
 */
#include "app/aplicacao.h"
#include "app/headless.h"

int main(int argc, char** argv) {
  if (auto codigo = kova::app::ExecutaSemJanela(argc, argv)) return *codigo;
  return kova::app::ExecutaJanela(argc, argv);
}

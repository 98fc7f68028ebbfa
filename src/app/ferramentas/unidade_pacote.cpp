// Writes the package's systemd unit for the program given as argument, with
// the built-in settings (the installed /etc/kova-renovador/renovador.ini only
// comments them): the same text that /INSTALL writes for a program in a suite folder.
#include <cstdio>
#include <exception>

#include "agendado/servico.h"
#include "app/servico.h"
#include "schedule/servico.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: kova-unidade-pacote <programa>\n");
    return 2;
  }
  try {
    std::fputs(kova::schedule::TextoUnidadeServico(argv[1], kova::agendado::TempoDeParada({})).c_str(), stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

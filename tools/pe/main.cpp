// kova-gera-pe <saida.exe> <a.b.c.d|none> [--pe32plus] [--size N]
#include <cstdio>
#include <exception>
#include <string>

#include "pe/gera_pe.h"

int main(int argc, char** argv) {
  const char* uso = "uso: kova-gera-pe <saida.exe> <a.b.c.d|none> [--pe32plus] [--size N]\n";
  if (argc < 3) {
    std::fputs(uso, stderr);
    return 2;
  }
  std::optional<kova::platform::VersaoPE> versao;
  // "none" asks for an image without a version resource. Any other text must parse as a.b.c.d, or
  // the run ends with status 2.
  if (std::string(argv[2]) != "none") {
    versao = kova::ferramentas::VersaoDeTexto(argv[2]);
    if (!versao) {
      std::fprintf(stderr, "versão inválida: %s\n%s", argv[2], uso);
      return 2;
    }
  }
  bool pe32plus = false;
  std::size_t tamanho = 0;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--pe32plus") {
      pe32plus = true;
    } else if (a == "--size" && i + 1 < argc) {
      try {
        tamanho = std::stoul(argv[++i]);
      } catch (const std::exception&) {
        std::fputs(uso, stderr);
        return 2;
      }
    } else {
      std::fputs(uso, stderr);
      return 2;
    }
  }
  try {
    kova::ferramentas::GravaPE(argv[1], versao, pe32plus, tamanho);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

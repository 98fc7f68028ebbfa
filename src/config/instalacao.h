#pragma once
// Where the suite's folder and renovador.ini are. A program that runs from a
// suite folder uses its own folder for both, as it always has. The packaged
// programs (in their folder under /usr/lib) read renovador.ini in /etc, and the
// suite's folder from its [INSTALACAO] Pasta= key. --pasta overrides the folder.
#include <filesystem>
#include <string>

namespace kova::config {

// The packaged layout: the programs' folder and the settings file beside /etc.
struct LocaisPacote {
  std::filesystem::path pastaProgramas;
  std::filesystem::path renovadorIni;
};

struct Disposicao {
  std::string pastaInstalacao;  // the suite's folder, with its trailing '/'
  std::filesystem::path renovadorIni;
  bool pacote = false;  // the program runs from the packaged layout
};

// The locations this build was packaged for.
LocaisPacote LocaisPacoteDoSistema();

// The layout of a program in `pastaPrograma` with `pastaLinhaComando` from
// --pasta (empty when not given). Raises errors::Erro when a packaged program
// has no folder, or when the folder is not an existing folder (a relative
// --pasta is taken from the current folder; a relative Pasta= is refused).
Disposicao ResolveDisposicao(const std::string& pastaPrograma, const std::string& pastaLinhaComando,
                             const LocaisPacote& pacote);

// --pasta of this process: the front end sets it once, before any folder is read.
void DefinePastaLinhaComando(const std::string& pasta);
// The running program's layout (ResolveDisposicao of this process).
Disposicao DisposicaoDoSistema();

}  // namespace kova::config

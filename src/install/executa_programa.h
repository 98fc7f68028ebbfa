#pragma once
#include <string>

namespace kova::install {

// How the program's window is shown (for Windows programs run through Wine).
enum class ModoJanela { Normal, Minimizada, Maximizada };

// The Wine command that runs Windows programs (renovador.ini).
inline constexpr const char* kComandoWinePadrao = "wine";

// Starts `arquivo` with `parametros` (split by the Windows command-line rules,
// never given to a shell) in the program's own folder. A Windows (PE) program
// runs through `comandoWine` and does not start when that command is missing;
// any other file runs directly when it is executable. With `aguardar`, waits
// without limit. True when the process was created; the exit code is not read.
bool ExecutaPrograma(const std::string& arquivo, const std::string& parametros, ModoJanela janela, bool oculto,
                     bool aguardar, const std::string& comandoWine = kComandoWinePadrao);

// True when the file starts like a Windows executable ("MZ").
bool EhProgramaWindows(const std::string& arquivo);

}  // namespace kova::install

#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/processo.h"

namespace kova::install {

// How the program's window is shown.
using platform::ModoJanela;

// The Wine command that runs Windows programs (renovador.ini).
inline constexpr const char* kComandoWinePadrao = "wine";

// Starts `arquivo` with `parametros` (split by the Windows command-line rules,
// never given to a shell) in the program's own folder. On Linux a Windows (PE)
// program runs through `comandoWine` and does not start when that command is
// missing; any other file, and every program on Windows, runs directly when it
// is executable. With `aguardar`, waits
// for it; a `limite` above zero ends it (SIGKILL) when it runs longer, and the
// result is then false. True when the process was created (and ended within
// the limit); the exit code is not read. On Windows the program gets a console
// of its own and its window is shown as `janela` says, or hidden when `oculto`.
bool ExecutaPrograma(const std::string& arquivo, const std::string& parametros, ModoJanela janela, bool oculto,
                     bool aguardar, const std::string& comandoWine = kComandoWinePadrao,
                     std::chrono::seconds limite = std::chrono::seconds(0));

// Waits for `p`, calling `bomba` meanwhile; a `limite` above zero ends it
// (SIGKILL) when it runs longer, and the result is then none.
std::optional<platform::Termino> AguardaComLimite(platform::Processo& p, std::chrono::seconds limite,
                                                  const std::function<void()>& bomba = {});

// True when the file starts like a Windows executable ("MZ").
bool EhProgramaWindows(const std::string& arquivo);

}  // namespace kova::install

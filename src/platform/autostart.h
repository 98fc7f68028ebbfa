#pragma once
// Start at logon: XDG autostart entries ("<nome>.desktop"), the Linux form of
// the "Run" values. The machine's folder is the first of $XDG_CONFIG_DIRS
// (default /etc/xdg) + "/autostart"; the user's is $XDG_CONFIG_HOME (default
// ~/.config) + "/autostart".
#include <filesystem>
#include <string>

#include "platform/ambiente.h"

namespace kova::platform {

struct PastasAutostart {
  std::filesystem::path maquina;
  std::filesystem::path usuario;
};
PastasAutostart PastasAutostartDe(const Ambiente& ambiente);

// The entry's text: an application started with no arguments.
std::string TextoEntradaAutostart(const std::string& nome, const std::filesystem::path& executavel);

bool EntradaAutostartExiste(const std::filesystem::path& pasta, const std::string& nome);
// Creates the folder when missing. Raises errors::Erro naming the folder when
// it cannot be written (under /etc that needs root).
void GravaEntradaAutostart(const std::filesystem::path& pasta, const std::string& nome,
                           const std::filesystem::path& executavel);
// Nothing when missing; raises errors::Erro naming the folder when it cannot be removed.
void ApagaEntradaAutostart(const std::filesystem::path& pasta, const std::string& nome);

}  // namespace kova::platform

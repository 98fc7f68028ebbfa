#pragma once
// Start at logon. On Linux, XDG autostart entries ("<nome>.desktop"), the
// Linux form of the "Run" values: the machine's folder is the first of
// $XDG_CONFIG_DIRS (default /etc/xdg) + "/autostart"; the user's is
// $XDG_CONFIG_HOME (default ~/.config) + "/autostart". On Windows, the values
// <nome> of the "Run" keys of HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, which
// stand in the folders' place ("HKEY_LOCAL_MACHINE\SOFTWARE\...\Run").
#include <filesystem>
#include <string>

#include "platform/ambiente.h"

namespace kova::platform {

// The updater's entry: the Run value "Download_KOVA8" on Windows, "download_kova8.desktop" on Linux.
#ifdef _WIN32
inline constexpr const char* kNomeEntradaAutostart = "Download_KOVA8";
#else
inline constexpr const char* kNomeEntradaAutostart = "download_kova8";
#endif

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

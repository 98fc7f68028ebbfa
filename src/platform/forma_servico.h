#pragma once
// How this system's scheduling service is named, which program it is, and how
// the scripts that install, start, stop and remove it are written and run.
#include <filesystem>
#include <string>
#include <vector>

namespace kova::platform {

#ifdef _WIN32
// The service key's name; the batch files address it as "DOWNLOAD_KOVA8_SV".
inline constexpr const char* kNomeServicoAgenda = "Download_KOVA8_Sv";
// The service program beside the updater.
inline constexpr const char* kProgramaServicoAgenda = "DOWNLOAD_KOVA8_SV.exe";
// Batch files run by cmd.exe, in the ANSI code page with CR LF.
inline constexpr bool kScriptsEmLote = true;
#else
// The systemd unit's name.
inline constexpr const char* kNomeServicoAgenda = "download_kova8_sv";
// Empty: the updater is its own service program ("--servico").
inline constexpr const char* kProgramaServicoAgenda = "";
// Shell scripts run by /bin/sh, in UTF-8.
inline constexpr bool kScriptsEmLote = false;
#endif

// The short (8.3) form of an existing path, at most 260 characters; empty when
// the system gives none. The path itself where names have no short form.
std::string CaminhoCurto(const std::filesystem::path& caminho);

// The command line that runs a generated script: "cmd.exe /c" + the short
// form of its folder and its name, or /bin/sh with its path.
std::vector<std::string> ComandoScript(const std::filesystem::path& script);

// A console program's output as UTF-8: Windows' consoles write the OEM code
// page; elsewhere it is UTF-8 already.
std::string SaidaDoConsole(const std::string& bytes);
// The reverse, for what a console program writes.
std::string TextoParaConsole(const std::string& utf8);

}  // namespace kova::platform

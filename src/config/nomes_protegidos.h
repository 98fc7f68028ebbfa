#pragma once
// The one rule on what the download server may write in the installation.
// A catalog row or an archive entry never creates or replaces (names compared
// without regard to case, trailing blanks and dots ignored as Windows does):
// the running program and "renovador", the updater's files (renovador.ini,
// downloadftp.ini, proxi.txt, renovador.estado, renovador.trava, the partial
// folder .renovador-parcial where files are fetched), KOVA.INI, the
// configuration and data folders and what is in them (KOVA_8, ESQUEMA,
// TABEXE.FDB), the catalog's own files (versao.zip, versao.xml, its previous
// copy and its signature), the history folder DownloadLog, or any folder that exists.
// Archive entries go into the target folder itself, or below a subfolder named
// after the row (the row's plain name up to its first dot: "modelos.exe" may
// bring "modelos/..."), never elsewhere.
// Each check returns why the name is refused, empty when it may be written.
#include <filesystem>
#include <string>

namespace kova::config {

// The folder inside the files folder where files are fetched before anything is replaced.
inline constexpr const char* kPastaParcial = ".renovador-parcial";

// One of the fixed protected names (a plain name), whatever the folder.
bool NomeProtegido(const std::string& nome);

// A plain name written in `pasta` by a catalog row (its listed, plain or remote name).
std::string RecusaNome(const std::filesystem::path& pasta, const std::string& nome);

// The subfolder a row's archive may fill: its plain name up to the first dot
// ("modelos.exe" and "betamodelos.exe": "modelos").
std::string PastaDaLinha(const std::string& nomeLinha);

// An archive entry (relative path, already free of "..", absolute and drive
// forms) unpacked into `pasta` for the row listed as `nomeLinha`.
// `pasta` itself is the folder of the row's files; `ePasta`: the entry is a folder.
std::string RecusaEntrada(const std::filesystem::path& pasta, const std::filesystem::path& entrada,
                          const std::string& nomeLinha, bool ePasta);

// An entry of the catalog archive ("versao.zip"): only the catalog itself.
std::string RecusaEntradaCatalogo(const std::filesystem::path& entrada);

}  // namespace kova::config

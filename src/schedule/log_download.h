#pragma once
// The "DownloadLog" folder and the history files saved in it.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/data_hora.h"

namespace kova::schedule {

// dir + "DownloadLog" + separator, created with its parents (mode 0755); `dir`
// itself when that folder cannot be had (a link is never taken for it). The separator is "/" when `dir` holds one, else
// "\".
std::string PastaDownloadLog(const std::string& dir);

// "LOG_YYYYMMDD_HHMM.TXT".
std::string NomeArquivoHistorico(const platform::DataHora& agora);

// Saves a history whose text, trimmed, is not empty as
// PastaDownloadLog(pastaConfiguracao) + NomeArquivoHistorico(agora), in
// Windows-1252 with CR LF, after what that minute's file already holds. The
// file is replaced whole (temporary name, rename), mode 0640. Returns the file written, or
// empty when the history is empty. Raises errors::Erro when the file cannot be
// written.
std::filesystem::path SalvaHistorico(const std::vector<std::string>& linhas, const std::string& pastaConfiguracao,
                                     const platform::DataHora& agora);

// Removes from the DownloadLog folder of `pastaConfiguracao` the history files
// (exactly "LOG_YYYYMMDD_HHMM.TXT", regular files) whose name dates them more
// than `dias` days before `agora`; nothing else. `dias` below 1 keeps them all.
// Returns how many were removed.
int RemoveHistoricoAntigo(const std::string& pastaConfiguracao, const platform::DataHora& agora, int dias);

// Writes the lines to a file (Windows-1252, CR LF), replacing it whole.
void GravaLinhas(const std::filesystem::path& arquivo, const std::vector<std::string>& linhas);

}  // namespace kova::schedule

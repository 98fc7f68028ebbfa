#include "schedule/log_download.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/codificacao.h"

namespace kova::schedule {

std::string PastaDownloadLog(const std::string& dir) {
  const char sep = dir.find('/') != std::string::npos ? '/' : '\\';
  const std::string candidato = dir + "DownloadLog" + sep;
  std::error_code ec;
  std::filesystem::create_directories(candidato, ec);
  return std::filesystem::is_directory(candidato, ec) ? candidato : dir;
}

std::string NomeArquivoHistorico(const platform::DataHora& d) {
  char b[32];
  std::snprintf(b, sizeof b, "LOG_%04d%02d%02d_%02d%02d.TXT", d.ano, d.mes, d.dia, d.hora, d.minuto);
  return b;
}

void GravaLinhas(const std::filesystem::path& arquivo, const std::vector<std::string>& linhas) {
  std::string texto;
  for (const auto& l : linhas) texto += platform::Utf8ParaWin1252(l) + "\r\n";
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  if (f) f.write(texto.data(), static_cast<std::streamsize>(texto.size()));
  if (!f) throw errors::Erro("Não foi possível gravar o arquivo: " + arquivo.string());
}

std::filesystem::path SalvaHistorico(const std::vector<std::string>& linhas, const std::string& pastaConfiguracao,
                                     const platform::DataHora& agora) {
  bool vazio = true;
  for (const auto& l : linhas)
    if (!platform::Trim(l).empty()) vazio = false;
  if (vazio) return {};
  const std::filesystem::path arquivo = PastaDownloadLog(pastaConfiguracao) + NomeArquivoHistorico(agora);
  GravaLinhas(arquivo, linhas);
  return arquivo;
}

}  // namespace kova::schedule

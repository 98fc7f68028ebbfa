#include "schedule/log_download.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/codificacao.h"
#include "platform/escrita_segura.h"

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

namespace {

std::string Texto(const std::vector<std::string>& linhas) {
  std::string texto;
  for (const auto& l : linhas) texto += platform::Utf8ParaWin1252(l) + "\r\n";
  return texto;
}

constexpr std::uint64_t kLimiteHistorico = 64ull << 20;

}  // namespace

void GravaLinhas(const std::filesystem::path& arquivo, const std::vector<std::string>& linhas) {
  platform::GravaArquivo(arquivo, Texto(linhas), platform::kModoHistorico);
}

std::filesystem::path SalvaHistorico(const std::vector<std::string>& linhas, const std::string& pastaConfiguracao,
                                     const platform::DataHora& agora) {
  bool vazio = true;
  for (const auto& l : linhas)
    if (!platform::Trim(l).empty()) vazio = false;
  if (vazio) return {};
  const std::filesystem::path arquivo = PastaDownloadLog(pastaConfiguracao) + NomeArquivoHistorico(agora);
  // A second history in the same minute follows the first in that minute's file.
  const std::string anterior =
      platform::ArquivoExiste(arquivo) ? platform::LeArquivo(arquivo, kLimiteHistorico) : std::string();
  platform::GravaArquivo(arquivo, anterior + Texto(linhas), platform::kModoHistorico);
  return arquivo;
}

}  // namespace kova::schedule

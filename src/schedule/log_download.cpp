#include "schedule/log_download.h"

#include <cstdio>
#include <optional>

#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/codificacao.h"
#include "platform/escrita_segura.h"
#include "platform/relogio.h"

namespace kova::schedule {

namespace {

namespace fs = std::filesystem;

std::string CaminhoDownloadLog(const std::string& dir) {
  const char sep = dir.find('/') != std::string::npos ? '/' : '\\';
  return dir + "DownloadLog" + sep;
}

// The DownloadLog folder, created when missing; never a link planted under its name.
std::optional<platform::Pasta> AbreDownloadLog(const std::string& dir) {
  const std::string caminho = CaminhoDownloadLog(dir);
  const fs::path semBarra(caminho.substr(0, caminho.size() - 1));
  try {
    return platform::AbreOuCriaPasta(semBarra.parent_path()).Sub(semBarra.filename(), true);
  } catch (const errors::Erro&) {
    return std::nullopt;
  }
}

}  // namespace

std::string PastaDownloadLog(const std::string& dir) { return AbreDownloadLog(dir) ? CaminhoDownloadLog(dir) : dir; }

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
  const auto log = AbreDownloadLog(pastaConfiguracao);
  const platform::Pasta pasta = log ? *log : platform::Pasta(pastaConfiguracao.empty() ? "." : pastaConfiguracao);
  const std::string nome = NomeArquivoHistorico(agora);
  // A second history in the same minute follows the first in that minute's
  // file; anything else under its name (a link, a file with another name) is
  // removed, never followed.
  std::string anterior;
  if (platform::ArquivoProprio(pasta, nome))
    anterior = platform::LeArquivo(pasta, nome, kLimiteHistorico);
  else
    platform::ApagaEntrada(pasta, nome);
  // Where two histories meet, a line of its own marks the boundary.
  if (!anterior.empty()) anterior += "\r\n" + std::string(81, '=') + "\r\n";
  platform::GravaArquivo(pasta, nome, anterior + Texto(linhas), platform::kModoHistorico);
  return pasta.caminho() / nome;
}

namespace {

// The time a history file's name gives, when the name is exactly one.
std::optional<platform::DataHora> DataDoHistorico(const std::string& nome) {
  platform::DataHora d;
  if (std::sscanf(nome.c_str(), "LOG_%4d%2d%2d_%2d%2d.TXT", &d.ano, &d.mes, &d.dia, &d.hora, &d.minuto) != 5)
    return std::nullopt;
  if (!platform::DataValida(d.ano, d.mes, d.dia) || NomeArquivoHistorico(d) != nome) return std::nullopt;
  return d;
}

}  // namespace

int RemoveHistoricoAntigo(const std::string& pastaConfiguracao, const platform::DataHora& agora, int dias) {
  if (dias < 1) return 0;
  const auto log = AbreDownloadLog(pastaConfiguracao);
  if (!log) return 0;
  const long long limite = platform::SegundosLocais(agora) - dias * 86400LL;
  int removidos = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(log->caminho(), ec)) {
    const std::string nome = e.path().filename().string();
    const auto data = DataDoHistorico(nome);
    if (!data || platform::SegundosLocais(*data) >= limite || !platform::ArquivoProprio(*log, nome)) continue;
    if (platform::ApagaEntrada(*log, nome)) ++removidos;
  }
  return removidos;
}

}  // namespace kova::schedule

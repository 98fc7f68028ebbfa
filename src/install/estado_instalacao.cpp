/*
 * Reads and writes the sections of renovador.estado: the pending store flag, the set-aside files,
 * the last windowless run and the scheduler reference. Each call opens the file anew, so no state
 * is held between calls. Reads go through Leitura and never create the file. Writes go through
 * Estado, which first creates it empty and private when it is absent. Moments are kept as
 * fixed-width "YYYY-MM-DD HH:MM" text.
 */
#include "install/estado_instalacao.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/arquivos.h"
#include "platform/escrita_segura.h"
#include "platform/ini_file.h"

namespace kova::install {

namespace {

const char* const kSecao = "ARMAZENAMENTO";
const char* const kChave = "Pendente";
const char* const kSecaoSeparados = "SEPARADOS";
const char* const kSecaoExecucao = "EXECUCAO";
const char* const kSecaoAgenda = "AGENDA";
const char* const kSeparadorFalhas = "|";  // never in a Windows file name

platform::IniFile Leitura(const std::string& pastaPrograma) {
  return platform::IniFile(pastaPrograma + kArquivoEstado, platform::kModoPrivado, true);
}

platform::IniFile Estado(const std::string& pastaPrograma) {
  // Created private; later writes keep the file's mode.
  if (!platform::ArquivoExiste(pastaPrograma + kArquivoEstado))
    platform::GravaArquivo(pastaPrograma, kArquivoEstado, "", platform::kModoPrivado);
  return Leitura(pastaPrograma);
}

// "YYYY-MM-DD HH:MM", sortable and the same in every locale.
std::string Momento(const platform::DataHora& d) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d", d.ano, d.mes, d.dia, d.hora, d.minuto);
  return b;
}

// Five fields and nothing after them are required: trailing text fills resto, sscanf then returns
// 6, and the text is rejected. Out-of-range dates, hours and minutes are rejected too.
std::optional<platform::DataHora> LeMomento(const std::string& texto) {
  platform::DataHora d;
  char resto = 0;
  if (std::sscanf(texto.c_str(), "%d-%d-%d %d:%d%c", &d.ano, &d.mes, &d.dia, &d.hora, &d.minuto, &resto) != 5 ||
      !platform::DataValida(d.ano, d.mes, d.dia) || d.hora < 0 || d.hora > 23 || d.minuto < 0 || d.minuto > 59)
    return std::nullopt;
  return d;
}

}  // namespace

// Reading a section forces the whole file to be loaded, so an unreadable state file raises here,
// before any run step.
void ExigeEstadoLegivel(const std::string& pastaPrograma) { Leitura(pastaPrograma).SectionExists(kSecao); }

bool ArmazenamentoPendente(const std::string& pastaPrograma) {
  return Leitura(pastaPrograma).ReadString(kSecao, kChave, "") == "1";
}

void MarcaArmazenamento(const std::string& pastaPrograma, bool pendente) {
  // An unchanged flag writes nothing, so clearing the flag never creates the file just to record
  // "not pending".
  if (pendente == ArmazenamentoPendente(pastaPrograma)) return;
  platform::IniFile ini = Estado(pastaPrograma);
  if (pendente)
    ini.WriteString(kSecao, kChave, "1");
  else
    ini.DeleteKey(kSecao, kChave);
}

std::vector<std::string> Separados(const std::string& pastaPrograma) {
  const platform::IniFile ini = Leitura(pastaPrograma);
  std::vector<std::string> r;
  for (const auto& chave : ini.ReadSection(kSecaoSeparados))
    if (auto v = ini.ReadString(kSecaoSeparados, chave); !v.empty()) r.push_back(v);
  return r;
}

void AnotaSeparado(const std::string& pastaPrograma, const std::string& arquivo) {
  platform::IniFile ini = Estado(pastaPrograma);
  // The new key is one past the highest numeric key. For example, keys 1 and 3 give 4, which keeps
  // keys unique after deletions. atoi turns a non-numeric key into 0, and std::max then keeps at
  // least 1. An entry already present under any case returns without writing.
  int proxima = 1;
  for (const auto& chave : ini.ReadSection(kSecaoSeparados)) {
    if (platform::IguaisSemCaixa(ini.ReadString(kSecaoSeparados, chave), arquivo)) return;
    proxima = std::max(proxima, std::atoi(chave.c_str()) + 1);
  }
  ini.WriteString(kSecaoSeparados, std::to_string(proxima), arquivo);
}

void LiberaSeparado(const std::string& pastaPrograma, const std::string& arquivo) {
  platform::IniFile ini = Leitura(pastaPrograma);
  // Every matching entry is deleted, so several keys naming the same path all go.
  for (const auto& chave : ini.ReadSection(kSecaoSeparados))
    if (platform::IguaisSemCaixa(ini.ReadString(kSecaoSeparados, chave), arquivo))
      ini.DeleteKey(kSecaoSeparados, chave);
}

}  // namespace kova::install

namespace kova::install {

void GravaExecucao(const std::string& pastaPrograma, const RegistroExecucao& r) {
  std::string falhas;
  // Failures are joined with "|": {"a", "b"} becomes "a|b". An empty list writes no Falhas key.
  for (const auto& f : r.falhas) falhas += (falhas.empty() ? "" : kSeparadorFalhas) + f;
  platform::IniFile ini = Estado(pastaPrograma);
  // The section is cleared first, so a Falhas key from an earlier run cannot survive a run with no
  // failures.
  ini.EraseSection(kSecaoExecucao);
  ini.WriteString(kSecaoExecucao, "Inicio", Momento(r.inicio));
  ini.WriteString(kSecaoExecucao, "Fim", Momento(r.fim));
  if (!falhas.empty()) ini.WriteString(kSecaoExecucao, "Falhas", falhas);
  ini.WriteString(kSecaoExecucao, "Resultado", r.sucesso ? "SUCESSO" : "FALHA");
}

std::optional<RegistroExecucao> UltimaExecucao(const std::string& pastaPrograma) {
  const platform::IniFile ini = Leitura(pastaPrograma);
  const std::string resultado = ini.ReadString(kSecaoExecucao, "Resultado", "");
  const auto inicio = LeMomento(ini.ReadString(kSecaoExecucao, "Inicio", ""));
  const auto fim = LeMomento(ini.ReadString(kSecaoExecucao, "Fim", ""));
  // A missing or malformed Inicio, Fim or Resultado makes the whole record none.
  if (!inicio || !fim || (resultado != "SUCESSO" && resultado != "FALHA")) return std::nullopt;
  RegistroExecucao r{*inicio, *fim, resultado == "SUCESSO", {}};
  std::string falhas = ini.ReadString(kSecaoExecucao, "Falhas", "");
  // This splits on "|". For "a|b", find gives 1, "a" is kept and two characters are erased. Then
  // find gives npos, "b" is kept and the rest is erased, which ends the loop.
  for (std::size_t i = 0; !falhas.empty(); falhas.erase(0, i == std::string::npos ? i : i + 1)) {
    i = falhas.find(kSeparadorFalhas);
    r.falhas.push_back(falhas.substr(0, i));
  }
  return r;
}

void GravaReferenciaAgenda(const std::string& pastaPrograma, const platform::DataHora& momento) {
  // Never back: a slot cancelled during a run is later than the run's own.
  if (const auto atual = ReferenciaAgenda(pastaPrograma); atual && Momento(*atual) >= Momento(momento)) return;
  Estado(pastaPrograma).WriteString(kSecaoAgenda, "Referencia", Momento(momento));
}

std::optional<platform::DataHora> ReferenciaAgenda(const std::string& pastaPrograma) {
  return LeMomento(Leitura(pastaPrograma).ReadString(kSecaoAgenda, "Referencia", ""));
}

}  // namespace kova::install

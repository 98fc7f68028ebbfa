/*
 * Holds the weekly schedule as 7 day entries and 48 half-hour entries, and converts it to and from
 * the ";"-separated texts of KOVA.INI. Loading ticks the entry matching each stored token. Saving
 * writes the keys of ticked entries, each followed by ";". MarcaAgenda fills the same structure
 * from user-given lists with stricter parsing. TCONFDB keeps one schedule loaded from the
 * configuration folder, which it asks for on each load.
 */
#include "schedule/confdb.h"

#include <cstdio>
#include <optional>

#include "platform/arquivos.h"
#include "platform/ini_file.h"

namespace kova::schedule {

namespace {

const char* const kArquivoIni = "KOVA.INI";

// Calls `fim` with each token of `valor`: a ";" ends a token, and so does the
// last character (a final token needs no ";").
template <typename Fim>
void ParaCadaToken(const std::string& valor, Fim fim) {
  // "SEG;QUA" gives "SEG" and "QUA", and "SEG;" gives only "SEG". "SEG;;QUA" also passes an empty
  // token, which matches no key. Tokens are never trimmed.
  std::string token;
  for (std::size_t i = 0; i < valor.size(); ++i) {
    if (valor[i] != ';') token += valor[i];
    if (valor[i] == ';' || i + 1 == valor.size()) {
      fim(token);
      token.clear();
    }
  }
}

template <std::size_t N>
void MarcaPrimeira(std::array<EntradaAgenda, N>& entradas, const std::string& chave) {
  // After Limpa the keys in each array are unique, so stopping at the first match ticks the same
  // entry a full scan would.
  for (auto& e : entradas) {
    if (e.chave == chave) {
      e.flag = "S";
      return;
    }
  }
}

template <std::size_t N>
std::string Texto(const std::array<EntradaAgenda, N>& entradas) {
  std::string t;
  for (const auto& e : entradas)
    if (e.marcada()) t += e.chave + ";";
  return t;
}

}  // namespace

const std::array<std::string, 7>& ChavesSemana() {
  static const std::array<std::string, 7> k = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SAB"};
  return k;
}

const std::array<std::string, 7>& NomesDiasSemana() {
  static const std::array<std::string, 7> k = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
  return k;
}

std::string ChaveHora(int indice) {
  char b[8];
  // Slot 17 gives (17/2)%24 = 8 and (17%2)*30 = 30, so "08:30". Slot 47 gives "23:30".
  std::snprintf(b, sizeof b, "%02d:%02d", (indice / 2) % 24, (indice % 2) * 30);
  return b;
}

void TAgenda::Limpa() {
  for (std::size_t i = 0; i < Semana.size(); ++i) Semana[i] = {ChavesSemana()[i], "N"};
  for (std::size_t j = 0; j < Hora.size(); ++j) Hora[j] = {ChaveHora(static_cast<int>(j)), "N"};
}

void CarregaSemana(TAgenda& agenda, const std::string& valor) {
  std::string v = platform::Trim(valor);
  if (v.empty()) return;
  // Only the whole value is trimmed, then uppercased, so "seg;qua" ticks SEG and QUA. Times are
  // matched exactly as written.
  ParaCadaToken(platform::Maiusculas(v), [&](const std::string& t) { MarcaPrimeira(agenda.Semana, t); });
}

void CarregaHora(TAgenda& agenda, const std::string& valor) {
  if (platform::Trim(valor).empty()) return;
  ParaCadaToken(valor, [&](const std::string& t) { MarcaPrimeira(agenda.Hora, t); });
}

namespace {

// Ticks each listed key; the first value that is no key is returned.
template <std::size_t N>
std::optional<std::string> MarcaLista(std::array<EntradaAgenda, N>& entradas, const std::string& lista) {
  std::string valor;
  // The appended "," closes the final value. Each value is trimmed and empty ones are skipped, so
  // "SEG, ,QUA" ticks two days.
  for (char c : lista + ",") {
    if (c != ',' && c != ';') {
      valor += c;
      continue;
    }
    valor = platform::Trim(valor);
    if (valor.empty()) continue;
    bool achou = false;
    for (auto& e : entradas)
      if (e.chave == valor) e.flag = "S", achou = true;
    if (!achou) return valor;
    valor.clear();
  }
  return std::nullopt;
}

}  // namespace

std::string MarcaAgenda(TAgenda& agenda, const std::string& dias, const std::string& horas) {
  agenda.Limpa();
  std::string erro;
  // Days are checked before times, and a bad day stops before any time is ticked. The Limpa below
  // undoes any ticks made before the failing value.
  if (const auto dia = MarcaLista(agenda.Semana, platform::Maiusculas(dias)))
    erro = "dia inválido: \"" + *dia + "\" (use DOM, SEG, TER, QUA, QUI, SEX, SAB)";
  else if (const auto hora = MarcaLista(agenda.Hora, horas))
    erro = "horário inválido: \"" + *hora + "\" (use HH:MM em meias horas, como 03:00 ou 08:30)";
  if (!erro.empty()) agenda.Limpa();
  return erro;
}

std::string TextoSemana(const TAgenda& agenda) { return Texto(agenda.Semana); }
std::string TextoHora(const TAgenda& agenda) { return Texto(agenda.Hora); }

std::filesystem::path ArquivoKovaIni(const std::filesystem::path& pasta) {
  return platform::CaminhoSemCaixa(pasta, kArquivoIni);
}

TCONFDB::TCONFDB(FonteDePasta pastaConfiguracao) : pastaConfiguracao_(std::move(pastaConfiguracao)) { carregaConf(); }

std::filesystem::path TCONFDB::ArquivoConfiguracao() const { return ArquivoKovaIni(pastaConfiguracao_()); }

void TCONFDB::carregaConf() {
  platform::IniFile ini(ArquivoConfiguracao());
  const std::string semana = ini.ReadString(kSecaoAgenda, kChaveSemana, "");
  const std::string hora = ini.ReadString(kSecaoAgenda, kChaveHora, "");
  // Clearing first stops ticks from an earlier load from surviving a reload whose keys no longer
  // list them.
  agenda_.Limpa();
  CarregaSemana(agenda_, semana);
  CarregaHora(agenda_, hora);
}

void GravaAgenda(const TCONFDB& conf, const std::filesystem::path& pastaExecutavel,
                 const platform::Ambiente& ambiente) {
  platform::IniFile ini(conf.ArquivoConfiguracao());
  ini.WriteString(kSecaoAgenda, kChaveSemana, TextoSemana(conf.AgendaDownload()));
  ini.WriteString(kSecaoAgenda, kChaveHora, TextoHora(conf.AgendaDownload()));

  // The service runs under another account: tell it where this user's APPDATA is.
  platform::IniFile local(ArquivoKovaIni(pastaExecutavel));
  std::string appdata;
  // APPDATA is copied only when the executable folder's KOVA.INI has TERMINAL_SERVICES "S" in
  // section "KOVA". Otherwise an empty value is written, replacing any earlier one.
  if (platform::Trim(local.ReadString("KOVA", "TERMINAL_SERVICES", "N")) == "S")
    appdata = ambiente.variavel("APPDATA").value_or("");
  local.WriteString(kSecaoAgenda, "DOWNLOAD_SV_APPDATA", appdata);
}

}  // namespace kova::schedule

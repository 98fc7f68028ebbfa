/*
 * Checks the stored schedule the same way the loader reads it, and turns anything the loader would
 * ignore, or a schedule with nothing ticked, into warning lines. ProblemasDaAgenda loads both keys
 * through CarregaSemana and CarregaHora, then compares the raw tokens with the entries.
 * AvisoAgenda::Verifica keeps the last problem list and the day of the last warning to decide when
 * to write again.
 */
#include "schedule/aviso_agenda.h"

#include "platform/arquivos.h"
#include "platform/ini_file.h"
#include "schedule/confdb.h"

namespace kova::schedule {

namespace {

// The tokens of a stored list as the schedule reads them (";" separated), without empty ones.
std::vector<std::string> Tokens(const std::string& valor) {
  std::vector<std::string> r;
  std::string token;
  // The appended ";" ends the last token like the others. Whitespace-only tokens are dropped, but
  // kept tokens are not trimmed, so " SEG" is reported, as the loader would ignore it too.
  for (char c : valor + ";") {
    if (c != ';') {
      token += c;
    } else if (!platform::Trim(token).empty()) {
      r.push_back(token);
      token.clear();
    } else {
      token.clear();
    }
  }
  return r;
}

// The problems of one key: tokens that are no entry, and no entry ticked.
template <std::size_t N>
void ProblemasDaChave(const std::array<EntradaAgenda, N>& entradas, const std::vector<std::string>& tokens,
                      const std::string& chave, const char* exemplo, const char* nenhuma,
                      std::vector<std::string>& problemas) {
  for (const auto& t : tokens) {
    bool conhecido = false;
    for (const auto& e : entradas) conhecido = conhecido || e.chave == t;
    if (!conhecido)
      problemas.push_back("O valor \"" + t + "\" de " + chave + " não é válido (use " + exemplo + ") e é ignorado.");
  }
  // Runs even when unknown tokens were reported, so "XYZ" alone gives two lines: the invalid value
  // and "nothing ticked".
  bool alguma = false;
  for (const auto& e : entradas) alguma = alguma || e.marcada();
  if (!alguma) problemas.push_back(nenhuma);
}

}  // namespace

std::vector<std::string> ProblemasDaAgenda(const std::filesystem::path& kovaIni) {
  if (!platform::ArquivoExiste(kovaIni))
    return {"O arquivo " + kovaIni.string() + " não existe: não há agendamento para executar."};
  const platform::IniFile ini(kovaIni);
  const std::string semana = ini.ReadString(kSecaoAgenda, kChaveSemana, "");
  const std::string hora = ini.ReadString(kSecaoAgenda, kChaveHora, "");
  TAgenda agenda;
  CarregaSemana(agenda, semana);
  CarregaHora(agenda, hora);
  std::vector<std::string> problemas;
  // Days are trimmed and uppercased before splitting and times are not, the same treatment
  // CarregaSemana and CarregaHora give them.
  ProblemasDaChave(agenda.Semana, Tokens(platform::Maiusculas(platform::Trim(semana))), kChaveSemana,
                   "DOM, SEG, TER, QUA, QUI, SEX, SAB", "Nenhum dia da semana está marcado no agendamento.", problemas);
  ProblemasDaChave(agenda.Hora, Tokens(hora), kChaveHora, "HH:MM em meias horas, como 03:00 ou 08:30",
                   "Nenhum horário está marcado no agendamento.", problemas);
  return problemas;
}

bool AvisoAgenda::Verifica(platform::PortaUI& ui, const std::filesystem::path& kovaIni,
                           const platform::DataHora& agora) {
  const auto problemas = ProblemasDaAgenda(kovaIni);
  const std::string dia = platform::FormataData(agora);
  // Warns on the first call because avisados_ starts empty, when the list changes, or on a new
  // day. avisados_ is updated even when quiet, so problems that vanish and return identical are
  // told again at once.
  const bool avisa = !problemas.empty() && (problemas != avisados_ || dia != dia_);
  avisados_ = problemas;
  if (!avisa) return false;
  // The day is recorded only when a warning is actually written.
  dia_ = dia;
  platform::SetMensagem(ui, platform::kSeparador, true);
  platform::SetMensagem(ui, "Atenção: o agendamento do atualizador em " + kovaIni.string() + " não pode ser executado.",
                        true);
  for (const auto& p : problemas) platform::SetMensagem(ui, p, true);
  platform::SetMensagem(ui, platform::kSeparador, true);
  return true;
}

}  // namespace kova::schedule

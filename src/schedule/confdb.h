#pragma once
// The weekly schedule (7 days x 48 half-hour slots) and its storage in KOVA.INI.
#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/ambiente.h"

namespace kova::schedule {

// A key ("SEG", "08:30") and its flag, "S" ticked or "N".
struct EntradaAgenda {
  std::string chave;
  std::string flag = "N";
  bool marcada() const { return flag == "S"; }
};

// Semana[0..6] and Hora[0..47] stand for the 1-based entries 1..7 and 1..48.
struct TAgenda {
  std::array<EntradaAgenda, 7> Semana;
  std::array<EntradaAgenda, 48> Hora;

  TAgenda() { Limpa(); }
  // Fixed keys, every flag "N".
  void Limpa();
};

// Where KOVA.INI keeps the schedule.
inline constexpr const char* kSecaoAgenda = "COFIG";
inline constexpr const char* kChaveSemana = "Download_Semana";
inline constexpr const char* kChaveHora = "Download_Hora";

// "DOM" ... "SAB", and the captions of the week-day list in the same order.
const std::array<std::string, 7>& ChavesSemana();
const std::array<std::string, 7>& NomesDiasSemana();
// "00:00", "00:30", ... "23:30".
std::string ChaveHora(int indice);

// Parsing of the stored texts (tokens end at ";" or at the last character).
void CarregaSemana(TAgenda& agenda, const std::string& valor);
void CarregaHora(TAgenda& agenda, const std::string& valor);
// "SEG;QUA;" / "08:00;12:30;"; empty when nothing is ticked.
std::string TextoSemana(const TAgenda& agenda);
std::string TextoHora(const TAgenda& agenda);

// The schedule object: loads itself on creation. The configuration folder is
// asked on every load because its lookup may copy KOVA.INI to a per-user folder.
class TCONFDB {
 public:
  using FonteDePasta = std::function<std::filesystem::path()>;
  explicit TCONFDB(FonteDePasta pastaConfiguracao);

  // Resets the schedule and reloads it from KOVA.INI.
  void carregaConf();
  TAgenda& AgendaDownload() { return agenda_; }
  const TAgenda& AgendaDownload() const { return agenda_; }
  std::filesystem::path ArquivoConfiguracao() const;

 private:
  FonteDePasta pastaConfiguracao_;
  TAgenda agenda_;
};

// Ticks in `agenda` (cleared first) the days ("SEG,QUA", any case) and times
// ("08:30,12:00") given as text, "," or ";" between them. Why not, when a value
// is not one of the window's (the schedule is then left cleared); empty when done.
std::string MarcaAgenda(TAgenda& agenda, const std::string& dias, const std::string& horas);

// Writes the schedule to KOVA.INI of the configuration folder and
// DOWNLOAD_SV_APPDATA to the KOVA.INI of the executable's folder.
void GravaAgenda(const TCONFDB& conf, const std::filesystem::path& pastaExecutavel, const platform::Ambiente& ambiente);

// The KOVA.INI of a folder, matched without regard to case.
std::filesystem::path ArquivoKovaIni(const std::filesystem::path& pasta);

}  // namespace kova::schedule

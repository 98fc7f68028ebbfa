#pragma once
// The scheduler tick (TimerAgTimer) and the lock that lets one check or
// download run at a time per installation, whichever front end starts it.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/data_hora.h"
#include "platform/relogio.h"
#include "platform/ui_port.h"
#include "schedule/confdb.h"

namespace kova::schedule {

// The lock file in the program folder.
inline constexpr const char* kArquivoTrava = "renovador.trava";
inline constexpr const char* kEmUso = "Atualizador de Sistemas do KOVA em uso!";

// Runs `execucao` holding the installation lock; false, without running it,
// while another process holds the lock.
bool ExecutaComTrava(const std::filesystem::path& pastaPrograma, const std::function<void()>& execucao);

// The message box for a run the user asked for while another process runs one.
platform::Mensagem AvisoEmUso();

// The day code of the date's week day as KOVA.INI stores it ("DOM" ... "SAB"),
// taken from the date itself: the machine's locale plays no part.
const std::string& CodigoDoDia(const platform::DataHora& data);

// Whether the day code and the "HH:MM" text are both ticked.
bool Devido(const TAgenda& agenda, const std::string& codigoDia, const std::string& horario);

// The three history lines (separator, cancellation text with a balloon,
// separator) of a scheduled run at `agora` that does not start.
void RegistraCancelamento(platform::PortaUI& ui, const platform::DataHora& agora);

struct ContextoTick {
  platform::PortaUI& ui;
  const platform::Relogio& relogio;
  std::filesystem::path pastaPrograma;             // where the lock lives
  std::function<std::string()> pastaConfiguracao;  // the DownloadLog folder goes under it
};

enum class ResultadoTick { ForaDeHorario, Cancelado, Executado };

// One tick of the one-minute timer. In a ticked minute of a ticked day it runs
// `execucao` (the caller's busy switch around VerificaAtualizacoes(true)) while
// holding the lock; a run already going on (`emUso`, or another process holding
// the lock) makes it record the cancellation instead. Nothing is queued.
ResultadoTick TimerAgTimer(const TAgenda& agenda, const ContextoTick& c, bool emUso,
                           const std::function<void()>& execucao);

}  // namespace kova::schedule

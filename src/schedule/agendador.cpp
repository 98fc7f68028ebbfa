/*
 * Decides on each one-minute tick whether a scheduled update is due and runs it under the
 * installation lock. TimerAgTimer takes the time from the context's clock, matches the day code
 * and the formatted time against the ticked agenda entries, and then runs the caller's work
 * through ExecutaComTrava. When a run is already active in this process, or another process holds
 * the lock, the tick records a cancellation in the UI history instead of running.
 */
#include "schedule/agendador.h"

#include <optional>

#include "platform/arquivos.h"
#include "platform/data_hora.h"
#include "platform/trava.h"
#include "schedule/log_download.h"

namespace kova::schedule {

namespace {

template <std::size_t N>
bool Marcada(const std::array<EntradaAgenda, N>& entradas, const std::string& chave) {
  // Any entry with a matching key that is ticked counts, so duplicate keys do no harm.
  for (const auto& e : entradas)
    if (e.chave == chave && e.marcada()) return true;
  return false;
}

}  // namespace

bool ExecutaComTrava(const std::filesystem::path& pastaPrograma, const std::function<void()>& execucao) {
  // The lock stays held until this function returns, which covers the whole of execucao.
  const auto trava = platform::TravaArquivo::Tenta(pastaPrograma / kArquivoTrava);
  if (!trava) return false;
  execucao();
  return true;
}

platform::Mensagem AvisoEmUso() {
  return {std::string(kEmUso) +
              "\rUma verificação ou um download já está em andamento nesta instalação.\r"
              "Aguarde o término e tente novamente.",
          "Atenção", platform::Icone::Aviso};
}

const std::string& CodigoDoDia(const platform::DataHora& data) {
  // The week day's number indexes ChavesSemana(), so the code depends on the date alone.
  return ChavesSemana()[static_cast<std::size_t>(platform::DiaDaSemana(data))];
}

bool Devido(const TAgenda& agenda, const std::string& codigoDia, const std::string& horario) {
  return Marcada(agenda.Semana, codigoDia) && Marcada(agenda.Hora, horario);
}

void RegistraCancelamento(platform::PortaUI& ui, const platform::DataHora& agora) {
  // The separator lines frame the cancellation message in the history.
  platform::SetMensagem(ui, platform::kSeparador, true);
  platform::SetMensagem_e_Balloon(ui,
                                  std::string(kEmUso) + "\r\nO agendamento do atualizador na data " +
                                      platform::FormataData(agora) + " as " + platform::FormataHora(agora) +
                                      " foi cancelado.",
                                  true);
  platform::SetMensagem(ui, platform::kSeparador, true);
}

ResultadoTick TimerAgTimer(const TAgenda& agenda, const ContextoTick& c, bool emUso,
                           const std::function<void()>& execucao) {
  const platform::DataHora agora = c.relogio.agora();
  const std::string dia = CodigoDoDia(agora);
  // Only a minute whose formatted time is ticked, on a ticked day, goes past this point.
  if (!Devido(agenda, dia, platform::FormataHora(agora))) return ResultadoTick::ForaDeHorario;
  // When emUso is true, short-circuiting skips taking the lock, and the tick falls through to the
  // cancellation.
  const bool executou = !emUso && ExecutaComTrava(c.pastaPrograma, [&] {
    // The DownloadLog folder is prepared under the lock, before the caller's work runs.
    PastaDownloadLog(c.pastaConfiguracao());
    execucao();
  });
  if (executou) return ResultadoTick::Executado;
  // Reached both when emUso is set and when another process holds the lock.
  RegistraCancelamento(c.ui, agora);
  return ResultadoTick::Cancelado;
}

}  // namespace kova::schedule

/*
 * Turns the stored record of the last scheduled run into text for the administrator. Situacao
 * builds the --estado report and exit code, LinhaDeStatus a one-line summary, and ResumoDaFalha
 * the failure command's argument. ConcluiExecucao ends a run by writing its record. Then, only for
 * a failed run with a configured command, it passes ResumoDaFalha's text to ExecutaComandoFalha,
 * which reports each outcome of that command through the UI's messages.
 */
#include "install/relatorio_execucao.h"

#include "install/executa_programa.h"
#include "platform/processo.h"
#include "schedule/horarios.h"

namespace kova::install {

namespace {

constexpr long long kMinutosDia = 24 * 60;
constexpr std::size_t kMaximoNomesNoResumo = 5;

std::string Lista(const std::vector<std::string>& nomes, std::size_t maximo) {
  std::string r;
  // Joins up to maximo names with ", ". When more exist, ", ..." marks the rest, so seven names
  // with maximo 5 give five names and the ellipsis.
  for (std::size_t i = 0; i < nomes.size() && i < maximo; ++i) r += (i ? ", " : "") + nomes[i];
  if (nomes.size() > maximo) r += ", ...";
  return r;
}

std::string Arquivos(std::size_t n) { return std::to_string(n) + (n == 1 ? " arquivo" : " arquivos"); }

// "com falhas (2 arquivos)", "com falha" or "concluída".
std::string Desfecho(const RegistroExecucao& r) {
  if (r.sucesso) return "concluída";
  if (r.falhas.empty()) return "com falha";
  return "com falhas (" + Arquivos(r.falhas.size()) + ")";
}

std::string Proxima(const schedule::TAgenda& agenda, const platform::DataHora& agora) {
  const auto p = schedule::ProximoHorario(agenda, agora);
  return p ? schedule::FormataHorarioCurto(*p) : "nenhuma (nenhum dia ou horário marcado)";
}

}  // namespace

SituacaoExecucao Situacao(const std::optional<RegistroExecucao>& ultima, const schedule::TAgenda& agenda,
                          const platform::DataHora& agora) {
  SituacaoExecucao s;
  // The schedule's period plus one day, in minutes like the calendar-minute difference below. A
  // 7-day period gives 10080 + 1440 = 11520, and the message then reports 8 days.
  const long long limite = schedule::PeriodoDaAgenda(agenda) + kMinutosDia;
  if (!ultima) {
    s.texto = "Última verificação: nenhuma registrada\n";
  } else {
    const RegistroExecucao& r = *ultima;
    s.texto = "Última verificação: " + platform::FormataDataHora(r.inicio) + " a " + platform::FormataHora(r.fim) +
              ", " + Desfecho(r) + "\n";
    // Every failed name is listed here, since the bound equals the list's size.
    if (!r.falhas.empty()) s.texto += "Arquivos não atualizados: " + Lista(r.falhas, r.falhas.size()) + "\n";
    const long long passados = schedule::MinutoDoCalendario(agora) - schedule::MinutoDoCalendario(r.inicio);
    // A gap of exactly the limit still counts as recent. Beyond it, and also with no record at
    // all, codigo keeps kEstadoSemExecucao.
    if (passados > limite)
      s.texto += "Nenhuma verificação nos últimos " + std::to_string(limite / kMinutosDia) +
                 " dias (o intervalo da agenda mais um dia)\n";
    else
      s.codigo = r.sucesso ? kEstadoSucesso : kEstadoFalha;
  }
  s.texto += "Próxima verificação: " + Proxima(agenda, agora) + "\n";
  return s;
}

std::string LinhaDeStatus(const std::optional<RegistroExecucao>& ultima, const schedule::TAgenda& agenda,
                          const platform::DataHora& agora) {
  std::string ultimaTexto = "nenhuma";
  if (ultima) ultimaTexto = schedule::FormataHorarioCurto(ultima->inicio) + ", " + Desfecho(*ultima);
  return "Próxima verificação: " + Proxima(agenda, agora) + " · Última: " + ultimaTexto;
}

std::string ResumoDaFalha(const RegistroExecucao& r) {
  std::string t = "Atualizador de Sistemas: a verificação de " + platform::FormataDataHora(r.inicio) + " falhou";
  if (!r.falhas.empty())
    t += " (" + Arquivos(r.falhas.size()) + " não atualizados: " + Lista(r.falhas, kMaximoNomesNoResumo) + ")";
  return t + ".";
}

void ExecutaComandoFalha(const std::string& comando, const std::string& resumo, std::chrono::seconds limite,
                         platform::PortaUI& ui, const std::function<void()>& bomba) {
  std::vector<std::string> argv = platform::DivideLinhaComando(comando);
  if (argv.empty()) return;
  const std::string nome = "O comando de falha " + argv.front();
  // The summary goes after any arguments written in the command itself.
  argv.push_back(resumo);
  platform::Processo p = platform::IniciaProcesso(argv);
  if (!p.iniciado()) {
    platform::SetMensagem(ui, nome + " não pôde ser executado.", true);
    return;
  }
  // No value means the wait ran out. A value with normal false means a signal ended the command,
  // and codigo then holds the signal.
  const auto fim = AguardaComLimite(p, limite, bomba);
  if (!fim)
    platform::SetMensagem(ui, nome + " excedeu o tempo limite e foi encerrado.", true);
  else if (!fim->normal)
    platform::SetMensagem(ui, nome + " foi encerrado pelo sinal " + std::to_string(fim->codigo) + ".", true);
  else if (fim->codigo != 0)
    platform::SetMensagem(ui, nome + " terminou com o código " + std::to_string(fim->codigo) + ".", true);
  else
    platform::SetMensagem(ui, "Comando de falha executado: " + argv.front(), true);
}

void ConcluiExecucao(const std::string& pastaPrograma, const RegistroExecucao& r, const config::Renovador& renovador,
                     platform::PortaUI& ui, const std::function<void()>& bomba) {
  GravaExecucao(pastaPrograma, r);
  // The record is written before the command runs, so a command that fails or hangs cannot keep
  // the run out of --estado.
  if (r.sucesso || renovador.SERVICO.ComandoFalha.empty()) return;
  ExecutaComandoFalha(renovador.SERVICO.ComandoFalha, ResumoDaFalha(r),
                      std::chrono::seconds(renovador.TRANSFERENCIA.TempoLimiteInstalador), ui, bomba);
}

}  // namespace kova::install

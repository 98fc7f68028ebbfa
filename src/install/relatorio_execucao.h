#pragma once
// What the administrator is told about the last run: `renovador --estado`,
// the service's status line and the command run after a failed run.
#include <chrono>
#include <optional>
#include <string>

#include "config/renovador.h"
#include "install/estado_instalacao.h"
#include "platform/data_hora.h"
#include "platform/ui_port.h"
#include "schedule/confdb.h"

namespace kova::install {

// The exit codes of --estado, for monitoring systems.
inline constexpr int kEstadoSucesso = 0;
inline constexpr int kEstadoFalha = 1;        // also: the state cannot be read
inline constexpr int kEstadoSemExecucao = 3;  // none within the schedule's period plus a day

struct SituacaoExecucao {
  int codigo = kEstadoSemExecucao;
  std::string texto;  // lines ending in "\n"
};

// The last run's time, outcome and failed files, the next slot, and the code.
SituacaoExecucao Situacao(const std::optional<RegistroExecucao>& ultima, const schedule::TAgenda& agenda,
                          const platform::DataHora& agora);

// One line for the service manager's status:
// "Próxima verificação: seg 21/12 08:30 · Última: seg 14/12 08:30, com falhas (2 arquivos)".
std::string LinhaDeStatus(const std::optional<RegistroExecucao>& ultima, const schedule::TAgenda& agenda,
                          const platform::DataHora& agora);

// The failure command's argument: when, and which files.
std::string ResumoDaFalha(const RegistroExecucao& r);

// Runs `comando` (split like a command line, the program looked up in PATH
// when it has no "/") with `resumo` as its last argument, never through a
// shell, waiting at most `limite` and calling `bomba` meanwhile. Its outcome
// goes to the history only: a command that fails changes nothing else.
void ExecutaComandoFalha(const std::string& comando, const std::string& resumo, std::chrono::seconds limite,
                         platform::PortaUI& ui, const std::function<void()>& bomba = {});

// The end of a scheduled run, whichever front end made it: recorded for
// --estado and, when it failed, `ComandoFalha` run. Raises when the record
// cannot be written (the state file cannot be read); the run's outcome stays.
void ConcluiExecucao(const std::string& pastaPrograma, const RegistroExecucao& r, const config::Renovador& renovador,
                     platform::PortaUI& ui, const std::function<void()>& bomba = {});

}  // namespace kova::install

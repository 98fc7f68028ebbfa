#pragma once
// The unattended run without a window ("renovador --agendado"): one check and
// the download run it starts, its history on standard output and in the
// DownloadLog folder. Shared by the Linux and Windows programs; nothing here
// needs a window system.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "config/pasta_configuracao.h"
#include "errors/app_exception.h"
#include "platform/relogio.h"
#include "platform/servico_sistema.h"
#include "platform/ui_port.h"

namespace kova::agendado {

// The messages' CR LF and lone CR line breaks as LF.
std::string ParaTerminal(const std::string& texto);

// Each line of `texto` on standard output or error, with its journal priority
// when that stream is the journal.
void Escreve(std::FILE* f, platform::Prioridade p, const std::string& texto);

// The priority of a history line by its opening words: a run's failures are
// errors, what asks for the administrator's attention a warning.
platform::Prioridade PrioridadeDaLinha(const std::string& linha);

// History lines go to standard output as they are added; balloons go nowhere.
// A message box (the store's warnings) becomes a history line.
class UiTerminal : public platform::PortaUI {
 public:
  std::vector<std::string> historico;
  bool erro = false;

  platform::Resposta caixaMensagem(const platform::Mensagem& m) override;
  void adicionaHistorico(const std::string& linha) override { registra(linha, PrioridadeDaLinha(linha)); }
  void registra(const std::string& linha, platform::Prioridade p);
  void mostraBalao(const std::string&) override {}
  void defineStatus(const std::string&) override {}
  void defineBaixando(const std::string&) override {}
  void mostraAguarde(bool) override {}
  void defineProgresso(platform::Barra, std::int64_t, std::int64_t) override {}
  void processMessages() override {
    if (bomba) bomba();
  }
  void cursorOcupado(bool) override {}

  std::function<void()> bomba;   // the service's ticks during a run
  std::function<bool()> parada;  // the service's stop request: the download run ends after the file in hand
};

// The texts of the application's exception handler go to standard error and to the history.
void ConectaTratador(errors::TratadorAplicacao& tratador, UiTerminal& ui);

// With the system's full rights nothing goes on while another account could
// change the program or renovador.ini: true then, with the reason on standard error.
bool RecusadoComoAdministrador();

// One unattended check and the download run it starts: whether it ended
// without an error, and the files it could not update.
// Test hook: KOVA_TESTE_PAUSA="<step>:<file>" stops the run at the named step of
// the download run or of the store's creation, after writing the file, until
// the process is killed.
struct ResultadoAgendado {
  bool ok = false;
  std::vector<std::string> falhas;
};
ResultadoAgendado RodaAgendado(UiTerminal& ui, errors::TratadorAplicacao& tratador, const config::Local& local,
                               const platform::Relogio& relogio);

// A check run from start to end: recorded in the state file for --estado, and
// on failure the administrator's command called. Neither changes the outcome.
bool ExecutaERegistra(UiTerminal& ui, errors::TratadorAplicacao& tratador, const config::Local& local,
                      const platform::Relogio& relogio);

// The history of a run into the DownloadLog folder; false when it could not be written.
bool GravaHistorico(const UiTerminal& ui, const config::Local& local, const platform::Relogio& relogio);

// "--agendado": the run under the installation's lock. Exit code 0 without
// errors, 1 with errors, 2 when another run holds the installation.
int ExecutaAgendado(const char* titulo);

}  // namespace kova::agendado

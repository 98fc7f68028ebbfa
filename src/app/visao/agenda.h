#pragma once
// The "Agendamento" page: the schedule's two check lists, the installation of
// the autostart in its two modes, the tray and timer each mode brings, and the
// scheduler tick. Each toolkit draws the controls (VistaAgenda); the rules
// live here once.
#include <functional>
#include <memory>
#include <string>

#include "app/visao/dependencias.h"
#include "schedule/autostart.h"
#include "schedule/confdb.h"

namespace kova::app::visao {

using schedule::ModoAgenda;

// cbTipoInstAg's rows.
inline constexpr int kTipoServico = 0;
inline constexpr int kTipoAplicacao = 1;

// The page's controls (and the tray and timer) as a toolkit holds them.
class VistaAgenda {
 public:
  virtual ~VistaAgenda() = default;
  // lvSemana: the 7 days in order; lvHora: one item per caption ("HH:MM").
  virtual bool diaMarcado(int i) const = 0;
  virtual void marcaDia(int i, bool marcado) = 0;
  virtual int quantidadeHoras() const = 0;
  virtual std::string legendaHora(int j) const = 0;
  virtual bool horaMarcada(int j) const = 0;
  virtual void marcaHora(int j, bool marcado) = 0;
  // cbTipoInstAg (kTipoServico, kTipoAplicacao).
  virtual int tipoAgenda() const = 0;
  virtual void selecionaTipoAgenda(int tipo) = 0;
  virtual void habilitaTipoAgenda(bool habilitado) = 0;
  // btnInstalar shown (true) or btnDesinstalar in its place.
  virtual void mostraInstalar(bool instalar) = 0;
  // btnConfigAutenticaUsuarioWindows; `foco`: it takes the keyboard focus.
  virtual void habilitaCredenciais(bool habilitado, bool foco) = 0;
  virtual void ligaTimerAgenda(bool ligado) = 0;  // TimerAg
  virtual void mostraBandeja(bool visivel) = 0;   // TrayIcon1
};

class PaginaAgenda {
 public:
  // `dep` and `acoes` are the window's and must outlive the page.
  PaginaAgenda(VistaAgenda& vista, platform::PortaUI& ui, const Dependencias& dep, const Acoes& acoes);
  ~PaginaAgenda();

  // FormCreate's part, in its order: the schedule loaded; the installed mode
  // found (the window is the UI of a migrated entry); the command line's
  // install switches; after the history is cleared, the lists filled.
  void carrega();
  void detecta();
  void aplicaArgumentos();
  void MostraAgenda();
  // After HabilitaControles: an installed schedule brings its tray and timer
  // (application mode starts hidden) and the "minimized" balloon; true when
  // one is installed (no launch authorization is asked then).
  bool iniciaInstalada();

  bool instalada() const { return modo_ != ModoAgenda::Nenhum; }
  bool modoAplicacao() const { return instalada() && vista_.tipoAgenda() == kTipoAplicacao; }
  bool iniciaOculta() const { return iniciaOculta_; }

  // The buttons of an installed mode (Nenhum: none installed).
  void defineAgendaInstalada(ModoAgenda modo);
  // Buttons, timer and tray after an installation or a removal.
  void aplicaAgendaInstalada(ModoAgenda modo);

  // The user's operations.
  void btnInstalarClick();
  void btnDesinstalarClick();
  void cbTipoInstAgChange();
  // A tick of either list changed: the schedule reaches KOVA.INI at once,
  // where the service reads it. Nothing while the lists are being filled.
  void agendaAlterada();
  // HabilitaControles' part: the mode only while none is installed, the
  // credentials only idle in service mode.
  void habilita(bool emUso);

  // FormClose's part: in application mode the window hides (`esconde`) to the
  // tray with its balloon and the schedule is written and read back; then
  // the ticks are taken into the schedule.
  void fecha(const std::function<void()>& esconde);
  // FormDestroy's part: the schedule written.
  void destroi();

  // The one-minute tick of TimerAg; `executa` runs the scheduled check as the
  // buttons run theirs.
  void TimerAgTimer(bool emUso, const std::function<void()>& executa);

  void GravaAgenda();
  void TransfereAgenda();  // the two lists -> schedule
  schedule::TCONFDB& confDB() { return *confdb_; }

 private:
  VistaAgenda& vista_;
  platform::PortaUI& ui_;
  const Dependencias& dep_;
  const Acoes& acoes_;
  std::unique_ptr<schedule::TCONFDB> confdb_;
  ModoAgenda modo_ = ModoAgenda::Nenhum;
  bool iniciaOculta_ = false;
  bool mostrando_ = false;
  bool listasCheias_ = false;  // MostraAgenda has run
  bool emUso_ = false;
};

// The output of a service script that failed ("Ocorreram problemas", any case):
// TfrmMsgService then stays until the user closes it.
bool SaidaComProblemas(const std::string& saida);

}  // namespace kova::app::visao

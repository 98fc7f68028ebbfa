/*
 * Puts PaginaAgenda's rules into effect over a VistaAgenda. carrega creates the TCONFDB holding
 * the schedule. MostraAgenda copies its ticks into the two lists, TransfereAgenda copies them
 * back, and GravaAgenda writes them out. mostrando_ stops list filling from being written back.
 * listasCheias_ stops a start-up install from replacing the stored schedule with unfilled lists.
 * Install and removal go through the Acoes callbacks; on success, aplicaAgendaInstalada sets the
 * buttons, timer and tray. carrega must run before anything that dereferences confdb_.
 */
#include "app/visao/agenda.h"

#include "app/visao/textos.h"
#include "platform/arquivos.h"
#include "schedule/agendador.h"

namespace kova::app::visao {

namespace {

const char* const kAvisoServico =
    "O agendamento do atualizador com serviço é limitado por razões de seguranças impostas pelo sistema "
    "operacional. Sendo assim, caso o serviço de atualização seja instalado no terminal configure o usuário de "
    "autenticação na rede.";

// Days and hours are stored as "S" (ticked) or "N".
const char* Marca(bool marcada) { return marcada ? "S" : "N"; }

}  // namespace

PaginaAgenda::PaginaAgenda(VistaAgenda& vista, platform::PortaUI& ui, const Dependencias& dep, const Acoes& acoes)
    : vista_(vista), ui_(ui), dep_(dep), acoes_(acoes) {}

PaginaAgenda::~PaginaAgenda() = default;

void PaginaAgenda::carrega() {
  confdb_ = std::make_unique<schedule::TCONFDB>([this] { return std::filesystem::path(dep_.pastaConfiguracao()); });
}

void PaginaAgenda::detecta() {
  if (dep_.detectaAgenda) defineAgendaInstalada(static_cast<ModoAgenda>(dep_.detectaAgenda(ui_)));
}

void PaginaAgenda::aplicaArgumentos() {
  const auto modo = schedule::ModoPedidoNaLinhaComando(dep_.argumentos, modo_);
  if (modo == ModoAgenda::Nenhum) return;
  // Picks the combo row, then takes the button's own path so the install behaves as a click would.
  vista_.selecionaTipoAgenda(modo == ModoAgenda::Servico ? kTipoServico : kTipoAplicacao);
  btnInstalarClick();
}

void PaginaAgenda::MostraAgenda() {
  // Ticking the lists below can raise agendaAlterada, which returns while this is set.
  mostrando_ = true;
  const auto& a = confdb_->AgendaDownload();
  for (int i = 0; i < 7; ++i)
    if (a.Semana[static_cast<std::size_t>(i)].marcada()) vista_.marcaDia(i, true);
  for (const auto& h : a.Hora) {
    if (!h.marcada()) continue;
    for (int j = 0; j < vista_.quantidadeHoras(); ++j) {
      // The caption is compared as it stands, and only the first matching item is ticked.
      if (vista_.legendaHora(j) != h.chave) continue;
      vista_.marcaHora(j, true);
      break;
    }
  }
  mostrando_ = false;
  // From now on, installing copies the on-screen ticks first.
  listasCheias_ = true;
}

void PaginaAgenda::TransfereAgenda() {
  auto& a = confdb_->AgendaDownload();
  // All 7 days are overwritten from the view.
  for (int i = 0; i < 7; ++i) a.Semana[static_cast<std::size_t>(i)].flag = Marca(vista_.diaMarcado(i));
  for (int j = 0; j < vista_.quantidadeHoras(); ++j) {
    const std::string chave = platform::Trim(vista_.legendaHora(j));
    for (auto& h : a.Hora) {
      // A caption with no schedule entry is left out.
      if (h.chave != chave) continue;
      h.flag = Marca(vista_.horaMarcada(j));
      break;
    }
  }
}

void PaginaAgenda::GravaAgenda() { schedule::GravaAgenda(*confdb_, dep_.pastaPrograma, *dep_.ambiente); }

void PaginaAgenda::agendaAlterada() {
  // Nothing before carrega or after destroi, when confdb_ is null.
  if (!confdb_ || mostrando_) return;
  TransfereAgenda();
  GravaAgenda();
}

bool PaginaAgenda::iniciaInstalada() {
  if (!instalada()) {
    vista_.ligaTimerAgenda(false);
    return false;
  }
  const bool aplicacao = modoAplicacao();
  // Application mode starts hidden in the tray; service mode shows the window.
  iniciaOculta_ = aplicacao;
  vista_.mostraBandeja(aplicacao);
  vista_.ligaTimerAgenda(aplicacao);
  platform::SetMensagem(ui_, "", false);
  platform::SetMensagem_e_Balloon(ui_, kMinimizado, false);
  return true;
}

void PaginaAgenda::defineAgendaInstalada(ModoAgenda modo) {
  modo_ = modo;
  // The install button only when none is installed, the uninstall button otherwise.
  vista_.mostraInstalar(modo == ModoAgenda::Nenhum);
  if (modo != ModoAgenda::Nenhum)
    vista_.selecionaTipoAgenda(modo == ModoAgenda::Servico ? kTipoServico : kTipoAplicacao);
}

// The timer and the tray only in application mode; the window shows normally otherwise.
void PaginaAgenda::aplicaAgendaInstalada(ModoAgenda modo) {
  defineAgendaInstalada(modo);
  // The mode can only be changed while nothing is installed.
  vista_.habilitaTipoAgenda(modo == ModoAgenda::Nenhum);
  const bool aplicacao = modo == ModoAgenda::Aplicacao;
  vista_.ligaTimerAgenda(aplicacao);
  ui_.processMessages();
  vista_.mostraBandeja(aplicacao);
  iniciaOculta_ = aplicacao;
}

// The ticks on screen go to KOVA.INI first; installing the autostart comes after.
// The start-up switches install before the lists are filled: the schedule goes
// as stored then.
void PaginaAgenda::btnInstalarClick() {
  // At start-up switches the lists are still unfilled, so the stored schedule is written as is.
  if (listasCheias_) TransfereAgenda();
  GravaAgenda();
  // Reads the written schedule back before the install uses it.
  confdb_->carregaConf();
  const auto modo = vista_.tipoAgenda() == kTipoServico ? ModoAgenda::Servico : ModoAgenda::Aplicacao;
  // The view changes only when the callback exists and reports success.
  if (acoes_.instalaAgenda && acoes_.instalaAgenda(static_cast<int>(modo), ui_)) aplicaAgendaInstalada(modo);
}

void PaginaAgenda::btnDesinstalarClick() {
  // The mode removed follows the combo: application when installed with that row chosen, service
  // otherwise.
  const auto modo = modoAplicacao() ? ModoAgenda::Aplicacao : ModoAgenda::Servico;
  if (acoes_.desinstalaAgenda && acoes_.desinstalaAgenda(static_cast<int>(modo), ui_))
    aplicaAgendaInstalada(ModoAgenda::Nenhum);
}

void PaginaAgenda::cbTipoInstAgChange() {
  if (vista_.tipoAgenda() != kTipoServico) {
    vista_.habilitaCredenciais(false, false);
    return;
  }
  ui_.caixaMensagem({kAvisoServico, kTituloAtencao, platform::Icone::Informacao});
  // Enabled only when idle, and the button takes the focus after the notice.
  vista_.habilitaCredenciais(!emUso_, true);
}

void PaginaAgenda::habilita(bool emUso) {
  emUso_ = emUso;
  vista_.habilitaTipoAgenda(!instalada());
  // Never takes the focus here, unlike a change of the combo.
  vista_.habilitaCredenciais(!emUso && vista_.tipoAgenda() == kTipoServico, false);
}

void PaginaAgenda::fecha(const std::function<void()>& esconde) {
  if (modoAplicacao()) {
    esconde();
    ui_.processMessages();
    platform::SetMensagem(ui_, "", false);
    platform::SetMensagem_e_Balloon(ui_, kMinimizado, false);
    GravaAgenda();
    confdb_->carregaConf();
  }
  // Runs in both modes, after the application-mode write.
  TransfereAgenda();
}

void PaginaAgenda::destroi() {
  if (!confdb_) return;
  // Leaves confdb_ null, so a second call returns at once and agendaAlterada stops writing.
  const auto conf = std::move(confdb_);  // gone even when the write fails
  schedule::GravaAgenda(*conf, dep_.pastaPrograma, *dep_.ambiente);
}

void PaginaAgenda::TimerAgTimer(bool emUso, const std::function<void()>& executa) {
  const schedule::ContextoTick c{ui_, *dep_.relogio, dep_.pastaPrograma, dep_.pastaConfiguracao};
  schedule::TimerAgTimer(confdb_->AgendaDownload(), c, emUso, executa);
}

bool SaidaComProblemas(const std::string& saida) {
  // The marker is searched in lower case, so "OCORRERAM PROBLEMAS" also counts.
  return platform::Minusculas(saida).find("ocorreram problemas") != std::string::npos;
}

}  // namespace kova::app::visao

// The "Agendamento" page of the main window: the schedule lists, the
// installation of the autostart and the scheduler tick.
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/janela_principal.h"
#include "platform/arquivos.h"
#include "schedule/agendador.h"

namespace kova::app {

namespace {

const char* const kAvisoServico =
    "O agendamento do atualizador com serviço é limitado por razões de seguranças impostas pelo sistema "
    "operacional. Sendo assim, caso o serviço de atualização seja instalado no terminal configure o usuário de "
    "autenticação na rede.";

}  // namespace

void TFKOVADownload::habilitaCredenciais() {
  btnConfigAutenticaUsuarioWindows->setEnabled(!estado_.EmUso && cbTipoInstAg->currentIndex() == 0);
}

void TFKOVADownload::defineAgendaInstalada(ModoAgenda modo) {
  modoAgenda_ = modo;
  btnInstalar->setHidden(modo != ModoAgenda::Nenhum);
  btnDesinstalar->setHidden(modo == ModoAgenda::Nenhum);
  if (modo != ModoAgenda::Nenhum) cbTipoInstAg->setCurrentIndex(modo == ModoAgenda::Servico ? 0 : 1);
}

bool TFKOVADownload::agendaInstalada() const { return !btnDesinstalar->isHidden(); }
bool TFKOVADownload::modoAplicacao() const { return agendaInstalada() && cbTipoInstAg->currentIndex() == 1; }

void TFKOVADownload::GravaAgenda() { schedule::GravaAgenda(*confdb_, dep_.pastaPrograma, *dep_.ambiente); }

void TFKOVADownload::MostraAgenda() {
  const QSignalBlocker semana(lvSemana), hora(lvHora);  // showing what is stored writes nothing
  const auto& a = confdb_->AgendaDownload();
  for (int i = 0; i < 7; ++i)
    if (a.Semana[static_cast<std::size_t>(i)].marcada()) lvSemana->item(i)->setCheckState(Qt::Checked);
  for (const auto& h : a.Hora) {
    if (!h.marcada()) continue;
    const auto itens = lvHora->findItems(QString::fromStdString(h.chave), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!itens.isEmpty()) itens.first()->setCheckState(Qt::Checked);
  }
}

void TFKOVADownload::TransfereAgenda() {
  auto& a = confdb_->AgendaDownload();
  for (int i = 0; i < 7; ++i)
    a.Semana[static_cast<std::size_t>(i)].flag = lvSemana->item(i)->checkState() == Qt::Checked ? "S" : "N";
  for (int j = 0; j < lvHora->count(); ++j) {
    const std::string chave = platform::Trim(lvHora->item(j)->text().toStdString());
    for (auto& h : a.Hora) {
      if (h.chave != chave) continue;
      h.flag = lvHora->item(j)->checkState() == Qt::Checked ? "S" : "N";
      break;
    }
  }
}

void TFKOVADownload::agendaAlterada() {
  if (!confdb_) return;
  TransfereAgenda();
  GravaAgenda();
}

void TFKOVADownload::btnInstalarClick() {
  // The ticks on screen go to KOVA.INI first; installing the autostart comes after.
  TransfereAgenda();
  GravaAgenda();
  confdb_->carregaConf();
  const auto modo = cbTipoInstAg->currentIndex() == 0 ? ModoAgenda::Servico : ModoAgenda::Aplicacao;
  if (acoes_.instalaAgenda && acoes_.instalaAgenda(static_cast<int>(modo), *this)) aplicaAgendaInstalada(modo);
}

void TFKOVADownload::btnDesinstalarClick() {
  const auto modo = modoAplicacao() ? ModoAgenda::Aplicacao : ModoAgenda::Servico;
  if (acoes_.desinstalaAgenda && acoes_.desinstalaAgenda(static_cast<int>(modo), *this))
    aplicaAgendaInstalada(ModoAgenda::Nenhum);
}

// Buttons, timer and tray after an installation or a removal: the timer and the
// tray only in application mode; the window shows normally otherwise.
void TFKOVADownload::aplicaAgendaInstalada(ModoAgenda modo) {
  defineAgendaInstalada(modo);
  cbTipoInstAg->setEnabled(modo == ModoAgenda::Nenhum);
  const bool aplicacao = modo == ModoAgenda::Aplicacao;
  if (aplicacao)
    TimerAg->start();
  else
    TimerAg->stop();
  processMessages();
  TrayIcon1->setVisible(aplicacao);
  iniciaOculta_ = aplicacao;
}

void TFKOVADownload::cbTipoInstAgChange() {
  if (cbTipoInstAg->currentIndex() == 0) {
    caixaMensagem({kAvisoServico, "Atenção", platform::Icone::Informacao});
    habilitaCredenciais();
    btnConfigAutenticaUsuarioWindows->setFocus();
    return;
  }
  btnConfigAutenticaUsuarioWindows->setEnabled(false);
}

void TFKOVADownload::TimerAgTimer() {
  const schedule::ContextoTick c{*this, *dep_.relogio, dep_.pastaPrograma, dep_.pastaConfiguracao};
  protegido([&] {
    schedule::TimerAgTimer(confdb_->AgendaDownload(), c, estado_.EmUso, [this] { executaOperacao(acoes_.agendado); });
  });
}

}  // namespace kova::app

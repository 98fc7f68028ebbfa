// The "Agendamento" page of the main window as Qt draws it; its rules are
// visao::PaginaAgenda's.
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/janela_principal.h"

namespace kova::app {

namespace {

// Only the two-state marks are produced, so the lists never get a partially checked item from this
// code.
Qt::CheckState Estado(bool marcado) { return marcado ? Qt::Checked : Qt::Unchecked; }

}  // namespace

// i and j must be rows of their lists; for any other index item() returns no item, and these
// accessors dereference it straight away.
bool TFKOVADownload::diaMarcado(int i) const { return lvSemana->item(i)->checkState() == Qt::Checked; }
void TFKOVADownload::marcaDia(int i, bool marcado) { lvSemana->item(i)->setCheckState(Estado(marcado)); }
int TFKOVADownload::quantidadeHoras() const { return lvHora->count(); }
std::string TFKOVADownload::legendaHora(int j) const { return lvHora->item(j)->text().toStdString(); }
bool TFKOVADownload::horaMarcada(int j) const { return lvHora->item(j)->checkState() == Qt::Checked; }
void TFKOVADownload::marcaHora(int j, bool marcado) { lvHora->item(j)->setCheckState(Estado(marcado)); }
// The index follows the order of kTiposAgenda; aplicaArgumentos uses 0 for the service type and 1
// for the other type.
int TFKOVADownload::tipoAgenda() const { return cbTipoInstAg->currentIndex(); }
void TFKOVADownload::selecionaTipoAgenda(int tipo) { cbTipoInstAg->setCurrentIndex(tipo); }
void TFKOVADownload::habilitaTipoAgenda(bool habilitado) { cbTipoInstAg->setEnabled(habilitado); }

void TFKOVADownload::mostraInstalar(bool instalar) {
  // Exactly one of the two buttons is visible at any time; other code reads btnInstalar's hidden
  // state to mean the schedule is installed.
  btnInstalar->setHidden(!instalar);
  btnDesinstalar->setHidden(instalar);
}

void TFKOVADownload::habilitaCredenciais(bool habilitado, bool foco) {
  btnConfigAutenticaUsuarioWindows->setEnabled(habilitado);
  if (foco) btnConfigAutenticaUsuarioWindows->setFocus();
}

void TFKOVADownload::ligaTimerAgenda(bool ligado) {
  if (ligado)
    TimerAg->start();
  else
    TimerAg->stop();
}

void TFKOVADownload::mostraBandeja(bool visivel) { TrayIcon1->setVisible(visivel); }

void TFKOVADownload::TimerAgTimer() {
  // Each tick hands the agenda controller the busy flag and a callback that starts the unattended
  // action through executaOperacao; protegido routes any exception to the error handler.
  protegido([&] { agenda_->TimerAgTimer(estado_.EmUso, [this] { executaOperacao(acoes_.agendado); }); });
}

}  // namespace kova::app

/*
 * The transfer core's two progress windows as Qt dialogs: each implements the core's display
 * interface by setting its labels and bar, and both bars go through DefineBarra. FrmDownload is a
 * plain dialog that the core updates. FrmDownloadFTP is run modally by executa, which links
 * Cancelar to the core, calls FormShow and, 500 ms later, runs the core's Timer1Timer inside the
 * dialog's own event loop, closing the dialog afterwards when the core did not.
 */
#include "app/frm_download.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "app/visao/janela.h"

namespace kova::app {

namespace {

// CustomizeWindowHint with only the title hint leaves no close, minimize or maximize button.
const Qt::WindowFlags kSemBotoes = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

QString Q(const std::string& s) { return QString::fromStdString(s); }

QLabel* Painel(const char* nome, const QString& texto, QWidget* pai) {
  auto* l = new QLabel(texto, pai);
  l->setObjectName(nome);
  l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return l;
}

void Centraliza(QWidget* w) {
  // Centres on the available area of the widget's screen; with no screen the widget stays where it
  // is.
  if (auto* tela = w->screen()) w->move(tela->availableGeometry().center() - w->rect().center());
}

}  // namespace

void DefineBarra(QProgressBar* barra, std::int64_t posicao, std::int64_t maximo) {
  const auto faixa = visao::EscalaBarra(posicao, maximo);
  barra->setRange(0, faixa ? faixa->maximo : 0);  // length unknown: the bar shows activity
  // The value is set only when there is a range; in busy mode it is left alone.
  if (faixa) barra->setValue(faixa->posicao);
}

FrmDownload::FrmDownload(QWidget* pai) : QDialog(pai, kSemBotoes) {
  setObjectName("FrmDownload");
  setWindowTitle(transfer::kTituloDownloadHttp);
  // Fixed before Centraliza runs, so the centring uses the final size.
  setFixedSize(536, 131);
  lblAguarde = new QLabel(transfer::kAguardeInicial, this);
  lblAguarde->setObjectName("lblAguarde");
  pStatus = Painel("pStatus", transfer::kStatusInicial, this);
  pStatus->setAlignment(Qt::AlignCenter);
  pgbr = new QProgressBar(this);
  pgbr->setObjectName("pgbr");
  pgbr->setValue(0);
  auto* v = new QVBoxLayout(this);
  v->addWidget(lblAguarde);
  v->addWidget(pStatus, 1);
  v->addWidget(pgbr);
  Centraliza(this);
}

void FrmDownload::defineAguarde(const std::string& texto) { lblAguarde->setText(Q(texto)); }
void FrmDownload::defineStatus(const std::string& texto) { pStatus->setText(Q(texto)); }
void FrmDownload::defineBarra(std::int64_t posicao, std::int64_t total) { DefineBarra(pgbr, posicao, total); }
void FrmDownload::repinta() { repaint(); }

FrmDownloadFTP::FrmDownloadFTP(QWidget* pai) : QDialog(pai, kSemBotoes) {
  setObjectName("FrmDownloadFTP");
  setWindowTitle(transfer::kTituloDownloadFtp);
  setFixedSize(518, 137);
  // Only the FTP window is set modal here; executa's exec runs it.
  setModal(true);
  auto* cabecalho = new QLabel(transfer::kCabecalhoFtp, this);
  QFont f = cabecalho->font();
  f.setBold(true);
  cabecalho->setFont(f);
  lbl_1 = new QLabel(transfer::kConexaoInicial, this);
  lbl_1->setObjectName("lbl_1");
  lbl_2 = new QLabel(transfer::kArquivoInicial, this);
  lbl_2->setObjectName("lbl_2");
  BitParar = new QPushButton(transfer::kBotaoCancelar, this);
  BitParar->setObjectName("BitParar");
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setFixedWidth(180);
  ProgressBar1->setTextVisible(false);
  // Named StatusBar1, the second panel sits beside the 180-pixel bar and takes the rest of the
  // row.
  painel = Painel("StatusBar1", "", this);
  painel->setMinimumWidth(50);

  auto* v = new QVBoxLayout(this);
  auto* topo = new QHBoxLayout;
  auto* textos = new QVBoxLayout;
  textos->addWidget(cabecalho);
  textos->addWidget(lbl_1);
  textos->addWidget(lbl_2);
  topo->addLayout(textos, 1);
  topo->addWidget(BitParar, 0, Qt::AlignBottom);
  v->addLayout(topo, 1);
  auto* barra = new QHBoxLayout;
  barra->setSpacing(2);
  barra->addWidget(ProgressBar1);
  barra->addWidget(painel, 1);
  v->addLayout(barra);
  Centraliza(this);
}

void FrmDownloadFTP::defineConexao(const std::string& texto) { lbl_1->setText(Q(texto)); }
void FrmDownloadFTP::defineArquivo(const std::string& texto) { lbl_2->setText(Q(texto)); }
void FrmDownloadFTP::definePainel(const std::string& texto) { painel->setText(Q(texto)); }
void FrmDownloadFTP::defineBarra(std::int64_t posicao, std::int64_t maximo) {
  DefineBarra(ProgressBar1, posicao, maximo);
}
void FrmDownloadFTP::habilitaCancelar(bool habilitado) { BitParar->setEnabled(habilitado); }
void FrmDownloadFTP::repinta() { repaint(); }

void FrmDownloadFTP::fecha() {
  // Marks that the core has closed the dialog, so the timer's callback does not close it a second
  // time.
  fechada_ = true;
  done(QDialog::Accepted);
}

void FrmDownloadFTP::executa(transfer::TFrmDownloadFTP& frm) {
  // Reset on every run, since the same dialog can be executed again after a previous close.
  fechada_ = false;
  BitParar->setEnabled(true);
  // Cancelar calls the core's BitPararClick; the lambda holds frm by reference.
  connect(BitParar, &QPushButton::clicked, this, [&frm] { frm.BitPararClick(); });
  frm.FormShow();
  // The callback fires inside the exec loop below, after the dialog has appeared; Timer1Timer runs
  // the whole transfer before the callback checks fechada_.
  QTimer::singleShot(500, this, [this, &frm] {
    frm.Timer1Timer();
    if (!fechada_) fecha();
  });
  // Blocks until done is called by fecha; reject is overridden, so Esc does not end it.
  exec();
}

}  // namespace kova::app

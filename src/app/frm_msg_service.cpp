#include "app/frm_msg_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace kova::app {

TfrmMsgService::TfrmMsgService(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmMsgService");
  setFixedSize(438, 134);
  EvGauge1 = new QProgressBar(this);
  EvGauge1->setObjectName("EvGauge1");
  EvGauge1->setTextVisible(false);
  Memo3 = new QPlainTextEdit(this);
  Memo3->setObjectName("Memo3");
  Memo3->setReadOnly(true);
  QFont fonte("Courier New");
  fonte.setStyleHint(QFont::Monospace);
  Memo3->setFont(fonte);
  Memo3->setStyleSheet("QPlainTextEdit { color: navy; }");
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(2, 2, 2, 2);
  v->addWidget(EvGauge1);
  v->addWidget(Memo3, 1);
  if (auto* tela = QGuiApplication::primaryScreen())
    move(tela->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TfrmMsgService::Mostra() {
  show();
  QCoreApplication::processEvents();
}

void TfrmMsgService::Progresso(int posicao, int maximo) {
  EvGauge1->setRange(0, maximo);
  EvGauge1->setValue(posicao);
}

void TfrmMsgService::Limpa() { Memo3->clear(); }

void TfrmMsgService::Acrescenta(const std::string& texto) {
  Memo3->setPlainText(Memo3->toPlainText() + QString::fromStdString(texto));
}

void TfrmMsgService::Fecha() {
  QElapsedTimer t;
  t.start();
  while (isVisible() && t.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  hide();
}

}  // namespace kova::app

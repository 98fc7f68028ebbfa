#include "app/frm_msg_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/saida_servico.h"
#include "app/visao/agenda.h"

namespace kova::app {

namespace {

constexpr int kColunasBanner = 66;  // the 64 of a banner line and a margin

}  // namespace

TfrmMsgService::TfrmMsgService(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmMsgService");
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
  Memo3->setLineWrapMode(QPlainTextEdit::NoWrap);
  btnFechar = new QPushButton("&Fechar", this);
  btnFechar->setObjectName("btnFechar");
  btnFechar->hide();
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(2, 2, 2, 2);
  v->addWidget(EvGauge1);
  v->addWidget(Memo3, 1);
  v->addWidget(btnFechar, 0, Qt::AlignRight);
  // The scripts' banner lines are 64 characters: they fit on one line each.
  const QFontMetrics fm(Memo3->font());
  setFixedSize(fm.horizontalAdvance(QString(kColunasBanner, 'M')) + 40, 134 + fm.lineSpacing() * 6);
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
  // Appended where the memo ends, which stays in view while the output comes.
  QTextCursor fim(Memo3->document());
  fim.movePosition(QTextCursor::End);
  fim.insertText(QString::fromStdString(ExplicaSaidaServico(texto)));
  Memo3->verticalScrollBar()->setValue(Memo3->verticalScrollBar()->maximum());
}

// A step that failed leaves its output on screen until the user closes it; a
// good one stays a moment.
void TfrmMsgService::Fecha() {
  if (visao::SaidaComProblemas(Memo3->toPlainText().toStdString())) {
    btnFechar->show();
    btnFechar->setFocus();
    exec();
    btnFechar->hide();
    return;
  }
  QElapsedTimer t;
  t.start();
  while (isVisible() && t.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  hide();
}

}  // namespace kova::app

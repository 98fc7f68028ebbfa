// The tray icon and its menu, and the end of the program that "&Finalizar" asks for.
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/janela_principal.h"
#include "app/visao/textos.h"

namespace kova::app {

namespace {

const int kQuadrosBandeja = 4;

// One frame of the tray icon: a disc whose arc turns while busy.
QIcon IconeBandeja(int quadro) {
  QPixmap p(32, 32);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setBrush(QColor(30, 90, 160));
  g.setPen(Qt::NoPen);
  g.drawEllipse(2, 2, 28, 28);
  g.setPen(QPen(QColor(247, 222, 156), 4));
  g.drawArc(8, 8, 16, 16, quadro * 90 * 16, 270 * 16);
  return QIcon(p);
}

}  // namespace

void TFKOVADownload::montaBandeja() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  PopupMenu1->addAction(visao::kMenuAbrir, this, [this] { protegido([&] { Abrir(); }); });
  PopupMenu1->addAction(visao::kMenuFinalizar, this, [this] { protegido([&] { Finalizar(); }); });
  TrayIcon1 = new QSystemTrayIcon(IconeBandeja(0), this);
  TrayIcon1->setObjectName("TrayIcon1");
  TrayIcon1->setToolTip(visao::kDicaBandeja);
  TrayIcon1->setContextMenu(PopupMenu1);
  connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::DoubleClick) protegido([&] { Abrir(); });
  });
  animacaoBandeja = new QTimer(this);
  animacaoBandeja->setInterval(250);
  connect(animacaoBandeja, &QTimer::timeout, this, [this] {
    quadroBandeja_ = (quadroBandeja_ + 1) % kQuadrosBandeja;
    TrayIcon1->setIcon(IconeBandeja(quadroBandeja_));
  });
}

void TFKOVADownload::animaBandeja(bool animar) {
  if (animar) {
    animacaoBandeja->start();
    return;
  }
  animacaoBandeja->stop();
  quadroBandeja_ = 0;
  TrayIcon1->setIcon(IconeBandeja(0));
}

bool TFKOVADownload::perguntaFinalizar() {
  platform::Mensagem m{visao::kEmUso, visao::kTituloAtencao, platform::Icone::Pergunta, platform::Botoes::SimNao,
                       platform::Resposta::Nao};
  return caixaMensagem(m) == platform::Resposta::Sim;
}

// The settings are kept as a close keeps them; the window need not be closed
// first. A window never shown has not read them: nothing to keep.
bool TFKOVADownload::Finalizar() {
  if (estado_.EmUso && !perguntaFinalizar()) return false;
  if (mostrada_) protegido([this] { gravaConfiguracao(); });
  encerra();
  return true;
}

void TFKOVADownload::encerra() {
  if (!estado_.EmUso) {
    emit terminar();
    return;
  }
  finalizando_ = true;
  estado_.finalizar = true;
  hide();
  TrayIcon1->hide();
  avisoFinalizando->show();
}

void TFKOVADownload::Abrir() {
  showNormal();
  raise();
  activateWindow();
}

}  // namespace kova::app

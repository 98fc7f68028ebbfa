/*
 * Builds the notice as a bold, raised label in a frameless tool window that stays on top, sized to
 * its text and hidden until the caller shows it.
 */
#include "app/aviso_finalizando.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace kova::app {

QWidget* CriaAvisoFinalizando(QWidget* dono) {
  auto* aviso = new QLabel(kFinalizando, dono, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  aviso->setObjectName("avisoFinalizando");
  aviso->setFrameStyle(QFrame::Panel | QFrame::Raised);
  aviso->setAutoFillBackground(true);
  aviso->setStyleSheet("QLabel { background: rgb(247, 222, 156); font-weight: bold; padding: 12px; }");
  aviso->adjustSize();
  if (auto* tela = QGuiApplication::primaryScreen()) {
    const QRect area = tela->availableGeometry();
    // Bottom-right corner of the primary screen's available area, 16 pixels in; without a primary
    // screen the label keeps its default position.
    aviso->move(area.right() - aviso->width() - 16, area.bottom() - aviso->height() - 16);
  }
  aviso->hide();
  return aviso;
}

}  // namespace kova::app

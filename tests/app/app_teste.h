#pragma once
// One QApplication for a GUI test binary, with the Portuguese texts loaded as the program does.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app/traducao.h"

namespace kova::testes {

inline QApplication& AppQt() {
  static int argc = 1;
  static char nome[] = "teste";
  static char* argv[] = {nome, nullptr};
  // Reachable through this static for the life of the process.
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    app::CarregaTraducao(*a);
    return a;
  }();
  return *app;
}

// Answers the next modal message box with `botao`, recording its text.
inline void RespondeCaixa(QMessageBox::StandardButton botao, QString* texto = nullptr) {
  QTimer::singleShot(0, [=] {
    auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!caixa) return RespondeCaixa(botao, texto);
    if (texto) *texto = caixa->text();
    caixa->button(botao)->click();
  });
}

}  // namespace kova::testes

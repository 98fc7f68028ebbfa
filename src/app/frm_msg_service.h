#pragma once
// TfrmMsgService: shows the output of a service script while it runs.
#include <QDialog>

#include "schedule/servico.h"

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kova::app {

class TfrmMsgService : public QDialog, public schedule::JanelaComando {
  Q_OBJECT
 public:
  explicit TfrmMsgService(QWidget* pai = nullptr);

  void Mostra() override;
  void Progresso(int posicao, int maximo) override;
  void Limpa() override;
  void Acrescenta(const std::string& texto) override;
  // Leaves the output on screen for a moment, then closes; after a failure,
  // when the user closes it.
  void Fecha() override;

  QProgressBar* EvGauge1 = nullptr;
  QPlainTextEdit* Memo3 = nullptr;
  QPushButton* btnFechar = nullptr;
};

}  // namespace kova::app

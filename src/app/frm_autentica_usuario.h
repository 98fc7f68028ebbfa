#pragma once
// TfrmAutenticaUsuarioWindows: the network user and password for the service mode.
#include <QDialog>
#include <filesystem>

#include "schedule/criptografa.h"

class QLineEdit;
class QPushButton;

namespace kova::app {

class TfrmAutenticaUsuarioWindows : public QDialog {
  Q_OBJECT
 public:
  // Opens with what KOVA.INI holds.
  TfrmAutenticaUsuarioWindows(std::filesystem::path kovaIni, schedule::TEvCriptografa& crip, QWidget* pai = nullptr);

  void btnSalvaClick();

  QLineEdit* edUsrRede = nullptr;
  QLineEdit* mkUsrSenhaRede = nullptr;
  QPushButton* btnSalva = nullptr;
  QPushButton* btnSair = nullptr;

 protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  std::filesystem::path kovaIni_;
  schedule::TEvCriptografa& crip_;
};

}  // namespace kova::app

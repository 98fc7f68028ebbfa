#pragma once
// The two transfer progress windows; the transfer core drives what they show.
#include <QDialog>
#include <functional>

#include "transfer/frm_download.h"
#include "transfer/frm_download_ftp.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kova::app {

// "[HTTP] - Download": header line, status panel, bar.
class FrmDownload : public QDialog, public transfer::JanelaDownload {
  Q_OBJECT
 public:
  explicit FrmDownload(QWidget* pai = nullptr);
  void defineAguarde(const std::string& texto) override;
  void defineStatus(const std::string& texto) override;
  void defineBarra(std::int64_t posicao, std::int64_t total) override;
  void repinta() override;

  QLabel* lblAguarde = nullptr;
  QLabel* pStatus = nullptr;
  QProgressBar* pgbr = nullptr;

 protected:
  void reject() override {}  // no system buttons, Esc included: the transfer closes it
};

// "[FTP - Download]": shown modally; the transfer starts 500 ms after it appears.
class FrmDownloadFTP : public QDialog, public transfer::JanelaDownloadFTP {
  Q_OBJECT
 public:
  explicit FrmDownloadFTP(QWidget* pai = nullptr);
  void defineConexao(const std::string& texto) override;
  void defineArquivo(const std::string& texto) override;
  void definePainel(const std::string& texto) override;
  void defineBarra(std::int64_t posicao, std::int64_t maximo) override;
  void habilitaCancelar(bool habilitado) override;
  void repinta() override;
  void fecha() override;

  // Runs the core's display: FormShow, the timer, "Cancelar Download", until it closes.
  void executa(transfer::TFrmDownloadFTP& frm);

  QLabel* lbl_1 = nullptr;
  QLabel* lbl_2 = nullptr;
  QPushButton* BitParar = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* painel = nullptr;  // second status-bar panel

 protected:
  void reject() override {}  // no system buttons: only the core closes it

 private:
  bool fechada_ = false;
};

// Bars take 64-bit byte counts; Qt's are int.
void DefineBarra(QProgressBar* barra, std::int64_t posicao, std::int64_t maximo);

}  // namespace kova::app

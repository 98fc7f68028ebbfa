#pragma once
// The two transfer progress windows drawn with the Win32 API; the transfer core
// drives what they show (and draws at most every 100 ms). No close box and no
// Esc: the transfer closes them; the FTP one has its "Cancelar Download".
#include <string>

#include "transfer/frm_download.h"
#include "transfer/frm_download_ftp.h"
#include "win/janela_sobre_dono.h"

namespace kova::win {

// "[HTTP] - Download": header line, status panel, bar.
class FrmDownload : public JanelaSobreDono, public transfer::JanelaDownload {
 public:
  explicit FrmDownload(HWND dono);
  void defineAguarde(const std::string& texto) override;
  void defineStatus(const std::string& texto) override;
  void defineBarra(std::int64_t posicao, std::int64_t total) override;
  void repinta() override { redesenha(); }
};

// "[FTP - Download]": shown modally; the transfer starts 500 ms after it appears.
class FrmDownloadFTP : public JanelaSobreDono, public transfer::JanelaDownloadFTP {
 public:
  explicit FrmDownloadFTP(HWND dono);
  void defineConexao(const std::string& texto) override;
  void defineArquivo(const std::string& texto) override;
  void definePainel(const std::string& texto) override;
  void defineBarra(std::int64_t posicao, std::int64_t maximo) override;
  void habilitaCancelar(bool habilitado) override;
  void repinta() override { redesenha(); }
  void fecha() override { fechada_ = true; }

  // Runs the core's display: FormShow, the timer, "Cancelar Download", until it closes.
  void executa(transfer::TFrmDownloadFTP& frm);

 private:
  void comando(int id) override;
  void temporizador() override;

  transfer::TFrmDownloadFTP* frm_ = nullptr;
  bool fechada_ = false;
};

}  // namespace kova::win

#pragma once
// The two transfer progress windows drawn with the Win32 API; the transfer core
// drives what they show (and draws at most every 100 ms). No close box and no
// Esc: the transfer closes them; the FTP one has its "Cancelar Download".
#include <string>

#include "platform/windows/sistema.h"
#include "transfer/frm_download.h"
#include "transfer/frm_download_ftp.h"

namespace kova::win {

// A small window over `dono` (progress, a command's output), which stays disabled while it is shown.
class JanelaTransferencia {
 public:
  JanelaTransferencia(const JanelaTransferencia&) = delete;
  JanelaTransferencia& operator=(const JanelaTransferencia&) = delete;
  HWND handle() const { return janela_; }

 protected:
  // `classe`: the window class, when not the transfer windows' own.
  JanelaTransferencia(HWND dono, const char* titulo, SIZE tamanho, const wchar_t* classe = nullptr);
  virtual ~JanelaTransferencia();
  // A control at its 96-dpi rectangle.
  HWND cria(const wchar_t* classe, const std::string& texto, DWORD estilo, int id, RECT area);
  void defineTexto(int id, const std::string& texto);
  void defineBarraDe(int id, std::int64_t posicao, std::int64_t maximo);
  void redesenha() { ::UpdateWindow(janela_); }
  virtual void comando(int /*id*/) {}
  virtual void temporizador() {}
  // The colours of a static or read-only control; none: the system's.
  virtual HBRUSH cores(HDC /*dc*/, HWND /*controle*/) { return nullptr; }

  HWND dono_;
  HWND janela_ = nullptr;
  HFONT fonte_ = nullptr;
  UINT dpi_ = 96;

 private:
  static LRESULT CALLBACK Procedimento(HWND h, UINT msg, WPARAM w, LPARAM l);
};

// "[HTTP] - Download": header line, status panel, bar.
class FrmDownload : public JanelaTransferencia, public transfer::JanelaDownload {
 public:
  explicit FrmDownload(HWND dono);
  void defineAguarde(const std::string& texto) override;
  void defineStatus(const std::string& texto) override;
  void defineBarra(std::int64_t posicao, std::int64_t total) override;
  void repinta() override { redesenha(); }
};

// "[FTP - Download]": shown modally; the transfer starts 500 ms after it appears.
class FrmDownloadFTP : public JanelaTransferencia, public transfer::JanelaDownloadFTP {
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

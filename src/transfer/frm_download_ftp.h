#pragma once
// The logic of the FTP progress window "[FTP - Download]": one file from the
// chosen server's published folder into a local folder. The previous copy is
// replaced only by a whole new file.
#include <cstdint>
#include <string>

#include "errors/tratador.h"
#include "platform/ui_port.h"
#include "transfer/cliente_curl.h"
#include "transfer/cronometro.h"
#include "transfer/servidores.h"

namespace kova::transfer {

// What the FTP window draws. Every call has a do-nothing default.
class JanelaDownloadFTP {
 public:
  virtual ~JanelaDownloadFTP() = default;
  virtual void defineConexao(const std::string& /*lbl_1*/) {}
  virtual void defineArquivo(const std::string& /*lbl_2*/) {}
  virtual void definePainel(const std::string& /*second status-bar panel*/) {}
  // ProgressBar1: bytes done of `maximo`.
  virtual void defineBarra(std::int64_t /*posicao*/, std::int64_t /*maximo*/) {}
  virtual void habilitaCancelar(bool /*BitParar*/) {}
  virtual void repinta() {}
  // Ends the modal display.
  virtual void fecha() {}
};

inline constexpr const char* kTituloDownloadFtp = "[FTP - Download]";
inline constexpr const char* kCabecalhoFtp = "Download por FTP";
inline constexpr const char* kConexaoInicial = "Conectando ao Servidor FTP";
inline constexpr const char* kArquivoInicial = "...";
inline constexpr const char* kBotaoCancelar = "Cancelar Download";

class TFrmDownloadFTP : private EventosTrabalho {
 public:
  TFrmDownloadFTP(JanelaDownloadFTP& janela, platform::PortaUI& ui, errors::TratadorExcecao& tratador,
                  ServidoresDownload servidores, const OpcoesTransferencia& opcoes = {},
                  const Cronometro* cronometro = nullptr);

  std::string CAMINHO;  // local folder, with its separator
  std::string ARQUIVO;  // remote and local name
  std::string FTP_SERVER, HTTP_SERVER;
  std::string ftpPortaProxy, ftpServidorProxy, ftpUsuarioProxy, ftpSenhaProxy;
  bool Passive = false;  // chPassivo

  // The window's events: shown, its 500 ms timer, "Cancelar Download".
  void FormShow();
  void Timer1Timer();
  void BitPararClick();
  // FormShow and Timer1Timer in a row: the whole display without a window.
  void Executa();

  // The transfer. Every error leaves it (the previous copy untouched), a
  // cancelled transfer too.
  void DOWNLOAD_ARQUIVO();

 private:
  void Transfere(ClienteCurl& cliente, const std::string& url, const std::string& local);
  void WorkBegin(std::int64_t total) override;
  void Work(std::int64_t bytes) override;
  void WorkEnd() override;
  bool Cancelado() const override { return cancelar_; }

  JanelaDownloadFTP& janela_;
  platform::PortaUI& ui_;
  errors::TratadorExcecao& tratador_;
  ServidoresDownload servidores_;
  OpcoesTransferencia opcoes_;
  CronometroSistema relogioPadrao_;
  const Cronometro& cronometro_;
  bool cancelar_ = false;
  std::uint32_t BytesToTransfer = 0;
  double STime = 0;
  double velocidade_ = 0;
  LimiteDesenho desenho_;
  std::int64_t maximo_ = 0;
};

}  // namespace kova::transfer

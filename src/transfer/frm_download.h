#pragma once
// The logic of the HTTP progress window "[HTTP] - Download": what its header
// line, status panel and bar show at each event of one transfer, and the
// error it hands to the application exception handler. The Qt window draws
// a JanelaDownload; a headless run passes the do-nothing base.
#include <cstdint>
#include <string>

#include "errors/tratador.h"
#include "platform/ui_port.h"
#include "transfer/cliente_curl.h"
#include "transfer/cronometro.h"

namespace kova::transfer {

// What the HTTP window draws. Every call has a do-nothing default.
class JanelaDownload {
 public:
  virtual ~JanelaDownload() = default;
  virtual void defineAguarde(const std::string& /*lblAguarde*/) {}
  virtual void defineStatus(const std::string& /*pStatus*/) {}
  // pgbr: bytes done of `total` (0: unknown).
  virtual void defineBarra(std::int64_t /*posicao*/, std::int64_t /*total*/) {}
  virtual void repinta() {}
};

inline constexpr const char* kTituloDownloadHttp = "[HTTP] - Download";
inline constexpr const char* kAguardeInicial = "Aguarde...";
inline constexpr const char* kStatusInicial = "Verificando versão do atualizador...";
inline constexpr const char* kStatusConcluido = "Download Concluído";

class TFrmDownload : private EventosTrabalho {
 public:
  // The window shows its initial texts at once.
  TFrmDownload(JanelaDownload& janela, platform::PortaUI& ui, errors::TratadorExcecao& tratador,
               const OpcoesTransferencia& opcoes = {}, const Cronometro* cronometro = nullptr);

  std::string tServidorProxy, tPortaProxy, tUsuarioProxy, tSenhaProxy;
  std::string tLinkArquivo, tLocalArquivo, tNomeArquivo;
  // The published SHA-256 of the file: hashed while it streams, resumable.
  std::string tResumo;
  // SHA-256 of what the transfer wrote (with tResumo); empty otherwise.
  const std::string& resumoRecebido() const { return resumoRecebido_; }
  // Where the file came from when the server redirected the request; empty otherwise.
  const std::string& enderecoFinal() const { return enderecoFinal_; }

  // Performs the transfer on the first activation; later activations do
  // nothing. Failures go to the exception handler as they are.
  void FormActivate();

 private:
  void Transfere();
  void WorkBegin(std::int64_t total) override;
  void Work(std::int64_t bytes) override;
  void WorkEnd() override;

  JanelaDownload& janela_;
  platform::PortaUI& ui_;
  errors::TratadorExcecao& tratador_;
  OpcoesTransferencia opcoes_;
  CronometroSistema relogioPadrao_;
  const Cronometro& cronometro_;
  bool ativada_ = false;
  double iniDow_ = 0;
  std::int64_t total_ = 0;
  LimiteDesenho desenho_;
  std::string resumoRecebido_;
  std::string enderecoFinal_;
};

}  // namespace kova::transfer

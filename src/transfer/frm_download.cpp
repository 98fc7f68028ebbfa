/*
 * Runs one HTTP download for the progress window and keeps its texts and bar up to date.
 * FormActivate runs Transfere once, under a busy cursor. Transfere registers this object for
 * TdmDownload's work events, whose handlers share total_ and the start time iniDow_, and then
 * copies out the received hash and the final address.
 */
#include "transfer/frm_download.h"

#include "errors/erro.h"
#include "transfer/download_http.h"
#include "transfer/formato.h"

namespace kova::transfer {

TFrmDownload::TFrmDownload(JanelaDownload& janela, platform::PortaUI& ui, errors::TratadorExcecao& tratador,
                           const OpcoesTransferencia& opcoes, const Cronometro* cronometro)
    : janela_(janela),
      ui_(ui),
      tratador_(tratador),
      opcoes_(opcoes),
      cronometro_(cronometro ? *cronometro : relogioPadrao_) {
  janela_.defineAguarde(kAguardeInicial);
  janela_.defineStatus(kStatusInicial);
  janela_.defineBarra(0, 0);
}

void TFrmDownload::FormActivate() {
  // The message pumping below may activate the window again.
  if (ativada_) return;
  ativada_ = true;
  janela_.repinta();
  ui_.cursorOcupado(true);
  try {
    Transfere();
  } catch (const std::exception& e) {
    ui_.cursorOcupado(false);
    tratador_.AppException(e);
    return;
  }
  ui_.cursorOcupado(false);
}

void TFrmDownload::Transfere() {
  ui_.processMessages();
  TdmDownload dm(opcoes_);
  dm.AplicaProxy(tServidorProxy, tPortaProxy, tUsuarioProxy, tSenhaProxy);
  dm.DefineEventos(this);
  janela_.defineAguarde("Baixando - " + tNomeArquivo);
  ui_.processMessages();
  dm.DownloadHTTP(tLinkArquivo, tLocalArquivo, tResumo);
  resumoRecebido_ = dm.resumoRecebido();
  enderecoFinal_ = dm.enderecoFinal();
}

void TFrmDownload::WorkBegin(std::int64_t total) {
  desenho_.reinicia();
  janela_.repinta();
  // A total of zero or less is stored as 0, meaning unknown. The status then shows kilobytes
  // instead of a percentage.
  total_ = total > 0 ? total : 0;
  janela_.defineBarra(0, total_);
  iniDow_ = cronometro_.segundos();
}

// Drawn (and the messages pumped) at most every 100 ms, and at the last byte.
void TFrmDownload::Work(std::int64_t bytes) {
  const double agora = cronometro_.segundos();
  // The last byte forces a draw only when the total is known, so with total_ at 0 every draw waits
  // on the 100 ms limit.
  if (!desenho_.desenha(agora, total_ > 0 && bytes >= total_)) return;
  janela_.defineBarra(bytes, total_);
  // The elapsed time is measured from WorkBegin, so the speed covers only the body.
  janela_.defineStatus(TextoProgressoHttp(bytes, total_, agora - iniDow_));
  ui_.processMessages();
}

void TFrmDownload::WorkEnd() {
  janela_.defineStatus(kStatusConcluido);
  ui_.processMessages();
}

}  // namespace kova::transfer

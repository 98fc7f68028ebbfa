/*
 * Replaces the real services' two downloads with ones shown in a Win32 progress window owned by
 * dono_. Each call builds the window, then a transfer form over it with a GuardaErro that collects
 * any failure. It fills the form, runs it, and returns the collected error as text.
 */
#include "win/servicos_janela.h"

#include "win/frm_download.h"

namespace kova::win {

std::string ServicosComJanelas::BaixaHTTP(const std::string& url, const std::string& nome, const std::string& destino,
                                          const config::ConfiguracaoProxy& proxy,
                                          install::ResumoTransferencia* resumo) {
  errors::GuardaErro erro;
  FrmDownload janela(dono_);
  transfer::TFrmDownload frm(janela, ui_, erro, Transferencia(nome));
  PreencheHTTP(frm, url, nome, destino, proxy, resumo);
  // Shown, the window's activation performs the transfer.
  frm.FormActivate();
  return Concluido(frm, erro, resumo);
}

std::string ServicosComJanelas::BaixaFTP(const std::string& pasta, const std::string& arquivo,
                                         const std::string& servidorFTP, const std::string& servidorHTTP,
                                         const config::ConfiguracaoProxy& proxy, bool passivo) {
  errors::GuardaErro erro;
  FrmDownloadFTP janela(dono_);
  transfer::TFrmDownloadFTP frm(janela, ui_, erro, servidores_, Transferencia(arquivo));
  PreencheFTP(frm, pasta, arquivo, servidorFTP, servidorHTTP, proxy, passivo);
  // For FTP, the window's executa drives the form until the transfer ends.
  janela.executa(frm);
  return Motivo(erro);
}

}  // namespace kova::win

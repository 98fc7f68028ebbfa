/*
 * Replaces the two transfers of the real services so each one runs inside its Qt progress dialog,
 * parented to dono_.
 */
#include "app/servicos_janela.h"

#include "app/frm_download.h"

namespace kova::app {

std::string ServicosComJanelas::BaixaHTTP(const std::string& url, const std::string& nome, const std::string& destino,
                                          const config::ConfiguracaoProxy& proxy,
                                          install::ResumoTransferencia* resumo) {
  FrmDownload janela(dono_);
  // The transfer records its failure here, and the returned text is built from it.
  errors::GuardaErro erro;
  transfer::TFrmDownload frm(janela, ui_, erro, Transferencia(nome));
  PreencheHTTP(frm, url, nome, destino, proxy, resumo);
  // Showing the window activates it, and the activation performs the transfer.
  janela.show();
  janela.repaint();
  // Called directly after the repaint so the dialog is on screen while the transfer runs.
  frm.FormActivate();
  // Closes the dialog once the transfer has returned, before the result is read.
  janela.done(QDialog::Accepted);
  return Concluido(frm, erro, resumo);
}

std::string ServicosComJanelas::BaixaFTP(const std::string& pasta, const std::string& arquivo,
                                         const std::string& servidorFTP, const std::string& servidorHTTP,
                                         const config::ConfiguracaoProxy& proxy, bool passivo) {
  FrmDownloadFTP janela(dono_);
  errors::GuardaErro erro;
  transfer::TFrmDownloadFTP frm(janela, ui_, erro, servidores_, Transferencia(arquivo));
  PreencheFTP(frm, pasta, arquivo, servidorFTP, servidorHTTP, proxy, passivo);
  // The FTP dialog drives the transfer itself; the returned reason comes from the error guard.
  janela.executa(frm);
  return Motivo(erro);
}

}  // namespace kova::app

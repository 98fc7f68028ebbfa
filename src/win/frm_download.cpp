/*
 * Lays out the HTTP and FTP progress windows and maps the transfer interfaces' setters onto their
 * controls by local ids. The FTP window's executa links it to the transfer object, calls FormShow,
 * arms a 500 ms timer and serves messages. The first timer tick runs Timer1Timer and then ends the
 * loop. The cancel button forwards to BitPararClick while the link exists.
 */
#include "win/frm_download.h"

// clang-format off
#include <commctrl.h>
// clang-format on

namespace kova::win {

namespace {

// Ids for these two windows only, passed to cria, defineTexto and defineBarraDe; they need to be
// unique only within each window.
constexpr int kAguarde = 10, kStatus = 11, kBarra = 12, kConexao = 20, kArquivo = 21, kBitParar = 22, kBarraFtp = 23,
              kPainel = 24, kCabecalho = 25;
constexpr UINT_PTR kTimer1 = 1;

}  // namespace

// --- HTTP -----------------------------------------------------------------------

FrmDownload::FrmDownload(HWND dono) : JanelaSobreDono(dono, transfer::kTituloDownloadHttp, {536, 131}) {
  cria(WC_STATICW, transfer::kAguardeInicial, SS_LEFT | SS_NOPREFIX, kAguarde, {10, 8, 526, 26});
  cria(WC_STATICW, transfer::kStatusInicial, SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX | SS_SUNKEN, kStatus,
       {10, 32, 526, 92});
  cria(PROGRESS_CLASSW, "", 0, kBarra, {10, 100, 526, 120});
  mostra();
}

void FrmDownload::defineAguarde(const std::string& texto) { defineTexto(kAguarde, texto); }
void FrmDownload::defineStatus(const std::string& texto) { defineTexto(kStatus, texto); }
void FrmDownload::defineBarra(std::int64_t posicao, std::int64_t total) { defineBarraDe(kBarra, posicao, total); }

// --- FTP ------------------------------------------------------------------------

FrmDownloadFTP::FrmDownloadFTP(HWND dono) : JanelaSobreDono(dono, transfer::kTituloDownloadFtp, {518, 137}) {
  cria(WC_STATICW, transfer::kCabecalhoFtp, SS_LEFT | SS_NOPREFIX, kCabecalho, {10, 8, 370, 26});
  cria(WC_STATICW, transfer::kConexaoInicial, SS_LEFT | SS_NOPREFIX, kConexao, {10, 32, 370, 50});
  cria(WC_STATICW, transfer::kArquivoInicial, SS_LEFT | SS_NOPREFIX, kArquivo, {10, 56, 370, 74});
  cria(WC_BUTTONW, transfer::kBotaoCancelar, BS_PUSHBUTTON | WS_TABSTOP, kBitParar, {378, 46, 508, 76});
  cria(PROGRESS_CLASSW, "", 0, kBarraFtp, {10, 104, 190, 126});
  cria(WC_STATICW, "", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX | SS_SUNKEN, kPainel, {194, 104, 508, 126});
  mostra();
}

void FrmDownloadFTP::defineConexao(const std::string& texto) { defineTexto(kConexao, texto); }
void FrmDownloadFTP::defineArquivo(const std::string& texto) { defineTexto(kArquivo, texto); }
void FrmDownloadFTP::definePainel(const std::string& texto) { defineTexto(kPainel, texto); }
void FrmDownloadFTP::defineBarra(std::int64_t posicao, std::int64_t maximo) {
  defineBarraDe(kBarraFtp, posicao, maximo);
}
void FrmDownloadFTP::habilitaCancelar(bool habilitado) { ::EnableWindow(::GetDlgItem(janela_, kBitParar), habilitado); }

void FrmDownloadFTP::comando(int id) {
  // frm_ is null outside executa, so a click arriving then does nothing.
  if (id == kBitParar && frm_) frm_->BitPararClick();
}

void FrmDownloadFTP::temporizador() {
  // Ticks that arrive after executa has returned find frm_ null and stop here.
  if (!frm_) return;
  frm_->Timer1Timer();
  // The loop ends as soon as Timer1Timer returns, whether or not fecha was called during it.
  fechada_ = true;
}

// The window's own loop until the transfer closes it.
void FrmDownloadFTP::executa(transfer::TFrmDownloadFTP& frm) {
  // Set before FormShow and the timer so that ticks and clicks served inside the loop reach the
  // transfer; it is cleared once the loop ends.
  frm_ = &frm;
  // Reset so the same window can run executa again after an earlier close.
  fechada_ = false;
  habilitaCancelar(true);
  frm.FormShow();
  ::SetTimer(janela_, kTimer1, 500, nullptr);
  serveAte(fechada_);
  frm_ = nullptr;
}

}  // namespace kova::win

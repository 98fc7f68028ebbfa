#include "win/frm_download.h"

// clang-format off
#include <commctrl.h>
// clang-format on

#include "app/visao/janela.h"
#include "errors/erro.h"

namespace kova::win {

namespace {

using platform::windows::Largo;

constexpr const wchar_t* kClasse = L"KovaTransferencia";
constexpr int kAguarde = 10, kStatus = 11, kBarra = 12, kConexao = 20, kArquivo = 21, kBitParar = 22, kBarraFtp = 23,
              kPainel = 24, kCabecalho = 25;
constexpr UINT_PTR kTimer1 = 1;

int Escala(int v, UINT dpi) { return ::MulDiv(v, static_cast<int>(dpi), 96); }

}  // namespace

JanelaTransferencia::JanelaTransferencia(HWND dono, const char* titulo, SIZE tamanho, const wchar_t* classe)
    : dono_(dono) {
  const HINSTANCE instancia = ::GetModuleHandleW(nullptr);
  if (!classe) classe = kClasse;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!::GetClassInfoExW(instancia, classe, &wc)) {
    wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &JanelaTransferencia::Procedimento;
    wc.hInstance = instancia;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = classe;
    if (!::RegisterClassExW(&wc))
      throw errors::Erro("Não foi possível registrar a janela: " + platform::windows::TextoErro(::GetLastError()));
  }
  dpi_ = dono ? ::GetDpiForWindow(dono) : 96;
  // A caption without the system menu: no close box.
  constexpr DWORD kEstilo = WS_POPUP | WS_CAPTION;
  RECT r{0, 0, Escala(tamanho.cx, dpi_), Escala(tamanho.cy, dpi_)};
  ::AdjustWindowRectExForDpi(&r, kEstilo, FALSE, WS_EX_DLGMODALFRAME, dpi_);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ::GetMonitorInfoW(::MonitorFromWindow(dono, MONITOR_DEFAULTTOPRIMARY), &mi);
  const RECT& a = mi.rcWork;
  const int largura = r.right - r.left, altura = r.bottom - r.top;
  janela_ = ::CreateWindowExW(WS_EX_DLGMODALFRAME, classe, Largo(titulo).c_str(), kEstilo,
                              a.left + ((a.right - a.left) - largura) / 2, a.top + ((a.bottom - a.top) - altura) / 2,
                              largura, altura, dono, nullptr, instancia, this);
  if (!janela_)
    throw errors::Erro("Não foi possível criar a janela: " + platform::windows::TextoErro(::GetLastError()));
  fonte_ =
      ::CreateFontW(-Escala(11, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
  if (dono_) ::EnableWindow(dono_, FALSE);
  ::ShowWindow(janela_, SW_SHOW);
}

JanelaTransferencia::~JanelaTransferencia() {
  // The owner first, so that it gets the activation back.
  if (dono_) ::EnableWindow(dono_, TRUE);
  ::SetWindowLongPtrW(janela_, GWLP_USERDATA, 0);
  ::DestroyWindow(janela_);
  ::DeleteObject(fonte_);
}

HWND JanelaTransferencia::cria(const wchar_t* classe, const std::string& texto, DWORD estilo, int id, RECT area) {
  const HWND h = ::CreateWindowExW(
      0, classe, Largo(texto).c_str(), WS_CHILD | WS_VISIBLE | estilo, Escala(area.left, dpi_), Escala(area.top, dpi_),
      Escala(area.right - area.left, dpi_), Escala(area.bottom - area.top, dpi_), janela_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(fonte_), TRUE);
  return h;
}

void JanelaTransferencia::defineTexto(int id, const std::string& texto) {
  ::SetDlgItemTextW(janela_, id, Largo(texto).c_str());
}

void JanelaTransferencia::defineBarraDe(int id, std::int64_t posicao, std::int64_t maximo) {
  const HWND b = ::GetDlgItem(janela_, id);
  const auto faixa = app::visao::EscalaBarra(posicao, maximo);
  // Length unknown: the bar shows activity.
  const LONG_PTR estilo = ::GetWindowLongPtrW(b, GWL_STYLE);
  ::SetWindowLongPtrW(b, GWL_STYLE, faixa ? estilo & ~PBS_MARQUEE : estilo | PBS_MARQUEE);
  ::SendMessageW(b, PBM_SETMARQUEE, faixa ? FALSE : TRUE, 0);
  if (!faixa) return;
  ::SendMessageW(b, PBM_SETRANGE32, 0, faixa->maximo);
  ::SendMessageW(b, PBM_SETPOS, static_cast<WPARAM>(faixa->posicao), 0);
}

LRESULT CALLBACK JanelaTransferencia::Procedimento(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NCCREATE)
    ::SetWindowLongPtrW(h, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  auto* j = reinterpret_cast<JanelaTransferencia*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
  if (j && msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
    j->comando(LOWORD(w));
    return 0;
  }
  if (j && msg == WM_TIMER) {
    ::KillTimer(h, w);
    j->temporizador();
    return 0;
  }
  if (j && msg == WM_CTLCOLORSTATIC)
    if (const HBRUSH b = j->cores(reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l)))
      return reinterpret_cast<LRESULT>(b);
  if (msg == WM_CLOSE) return 0;  // only the transfer closes it
  return ::DefWindowProcW(h, msg, w, l);
}

// --- HTTP -----------------------------------------------------------------------

FrmDownload::FrmDownload(HWND dono) : JanelaTransferencia(dono, transfer::kTituloDownloadHttp, {536, 131}) {
  cria(WC_STATICW, transfer::kAguardeInicial, SS_LEFT | SS_NOPREFIX, kAguarde, {10, 8, 526, 26});
  cria(WC_STATICW, transfer::kStatusInicial, SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX | SS_SUNKEN, kStatus,
       {10, 32, 526, 92});
  cria(PROGRESS_CLASSW, "", 0, kBarra, {10, 100, 526, 120});
  redesenha();
}

void FrmDownload::defineAguarde(const std::string& texto) { defineTexto(kAguarde, texto); }
void FrmDownload::defineStatus(const std::string& texto) { defineTexto(kStatus, texto); }
void FrmDownload::defineBarra(std::int64_t posicao, std::int64_t total) { defineBarraDe(kBarra, posicao, total); }

// --- FTP ------------------------------------------------------------------------

FrmDownloadFTP::FrmDownloadFTP(HWND dono) : JanelaTransferencia(dono, transfer::kTituloDownloadFtp, {518, 137}) {
  cria(WC_STATICW, transfer::kCabecalhoFtp, SS_LEFT | SS_NOPREFIX, kCabecalho, {10, 8, 370, 26});
  cria(WC_STATICW, transfer::kConexaoInicial, SS_LEFT | SS_NOPREFIX, kConexao, {10, 32, 370, 50});
  cria(WC_STATICW, transfer::kArquivoInicial, SS_LEFT | SS_NOPREFIX, kArquivo, {10, 56, 370, 74});
  cria(WC_BUTTONW, transfer::kBotaoCancelar, BS_PUSHBUTTON | WS_TABSTOP, kBitParar, {378, 46, 508, 76});
  cria(PROGRESS_CLASSW, "", 0, kBarraFtp, {10, 104, 190, 126});
  cria(WC_STATICW, "", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX | SS_SUNKEN, kPainel, {194, 104, 508, 126});
  redesenha();
}

void FrmDownloadFTP::defineConexao(const std::string& texto) { defineTexto(kConexao, texto); }
void FrmDownloadFTP::defineArquivo(const std::string& texto) { defineTexto(kArquivo, texto); }
void FrmDownloadFTP::definePainel(const std::string& texto) { defineTexto(kPainel, texto); }
void FrmDownloadFTP::defineBarra(std::int64_t posicao, std::int64_t maximo) {
  defineBarraDe(kBarraFtp, posicao, maximo);
}
void FrmDownloadFTP::habilitaCancelar(bool habilitado) { ::EnableWindow(::GetDlgItem(janela_, kBitParar), habilitado); }

void FrmDownloadFTP::comando(int id) {
  if (id == kBitParar && frm_) frm_->BitPararClick();
}

void FrmDownloadFTP::temporizador() {
  if (!frm_) return;
  frm_->Timer1Timer();
  fechada_ = true;
}

// The window's own loop until the transfer closes it; WM_QUIT is given back to the main loop.
void FrmDownloadFTP::executa(transfer::TFrmDownloadFTP& frm) {
  frm_ = &frm;
  fechada_ = false;
  habilitaCancelar(true);
  frm.FormShow();
  ::SetTimer(janela_, kTimer1, 500, nullptr);
  MSG m;
  while (!fechada_) {
    const BOOL r = ::GetMessageW(&m, nullptr, 0, 0);
    if (r <= 0) {
      if (r == 0) ::PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  frm_ = nullptr;
}

}  // namespace kova::win

/*
 * Builds a popup window over an owner and disables the owner until the object is destroyed. The
 * constructor registers the class, sizes the window from 96-dpi units at the owner's DPI and
 * centres it on the owner's monitor work area. The static window procedure finds the object
 * through GWLP_USERDATA, set at WM_NCCREATE. It sends button clicks, one-shot timers,
 * static-control colours and the close box to virtual hooks of the derived window. serveAte runs a
 * nested message loop until a flag the derived window sets turns true, and posts WM_QUIT again for
 * the outer loop.
 */
#include "win/janela_sobre_dono.h"

// clang-format off
#include <commctrl.h>
// clang-format on

#include "app/visao/janela.h"
#include "errors/erro.h"
#include "win/classe_janela.h"

namespace kova::win {

namespace {

using platform::windows::Largo;

// The class used when the constructor is given none.
constexpr const wchar_t* kClasse = L"KovaTransferencia";

}  // namespace

JanelaSobreDono::JanelaSobreDono(HWND dono, const char* titulo, SIZE tamanho, const wchar_t* classe, bool fechavel)
    : dono_(dono) {
  if (!classe) classe = kClasse;
  RegistraClasse(classe, &JanelaSobreDono::Procedimento);
  // Without an owner the window is laid out at 96 dpi.
  dpi_ = dono ? ::GetDpiForWindow(dono) : 96;
  // A caption without the system menu has no close box.
  const DWORD kEstilo = WS_POPUP | WS_CAPTION | (fechavel ? WS_SYSMENU : 0);
  // The client area in pixels, which AdjustWindowRectExForDpi grows to the whole window with
  // caption and frame.
  RECT r{0, 0, Escala(tamanho.cx, dpi_), Escala(tamanho.cy, dpi_)};
  ::AdjustWindowRectExForDpi(&r, kEstilo, FALSE, WS_EX_DLGMODALFRAME, dpi_);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ::GetMonitorInfoW(::MonitorFromWindow(dono, MONITOR_DEFAULTTOPRIMARY), &mi);
  const RECT& a = mi.rcWork;
  // Centring example: with a work area from 0 to 1920 and a width of 400, the left edge is 0 +
  // (1920 - 400) / 2 = 760.
  const int largura = r.right - r.left, altura = r.bottom - r.top;
  janela_ = ::CreateWindowExW(WS_EX_DLGMODALFRAME, classe, Largo(titulo).c_str(), kEstilo,
                              a.left + ((a.right - a.left) - largura) / 2, a.top + ((a.bottom - a.top) - altura) / 2,
                              largura, altura, dono, nullptr, ::GetModuleHandleW(nullptr), this);
  // The throw comes before the font is made and before the owner is disabled, so a failed creation
  // leaves the owner usable.
  if (!janela_)
    throw errors::Erro("Não foi possível criar a janela: " + platform::windows::TextoErro(::GetLastError()));
  // A negative height asks for a character height of 11 pixels at 96 dpi, scaled to the window's
  // DPI.
  fonte_ =
      ::CreateFontW(-Escala(11, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
  if (dono_) ::EnableWindow(dono_, FALSE);
}

// The user data is cleared before DestroyWindow, so messages sent during destruction go to
// DefWindowProcW instead of reaching an object whose derived part is already gone.
JanelaSobreDono::~JanelaSobreDono() {
  // The owner first, so that it gets the activation back.
  if (dono_) ::EnableWindow(dono_, TRUE);
  ::SetWindowLongPtrW(janela_, GWLP_USERDATA, 0);
  ::DestroyWindow(janela_);
  ::DeleteObject(fonte_);
}

// The id passed as the menu handle becomes the child id that GetDlgItem, SetDlgItemTextW and the
// LOWORD of WM_COMMAND use.
HWND JanelaSobreDono::cria(const wchar_t* classe, const std::string& texto, DWORD estilo, int id, RECT area) {
  const HWND h = ::CreateWindowExW(
      0, classe, Largo(texto).c_str(), WS_CHILD | WS_VISIBLE | estilo, Escala(area.left, dpi_), Escala(area.top, dpi_),
      Escala(area.right - area.left, dpi_), Escala(area.bottom - area.top, dpi_), janela_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(fonte_), TRUE);
  return h;
}

void JanelaSobreDono::defineTexto(int id, const std::string& texto) {
  ::SetDlgItemTextW(janela_, id, Largo(texto).c_str());
}

// An empty range from EscalaBarra switches the bar to the marquee style and starts it; a range
// switches the style off and stops it.
void JanelaSobreDono::defineBarraDe(int id, std::int64_t posicao, std::int64_t maximo) {
  const HWND b = ::GetDlgItem(janela_, id);
  const auto faixa = app::visao::EscalaBarra(posicao, maximo);
  // Length unknown: the bar shows activity.
  const LONG_PTR estilo = ::GetWindowLongPtrW(b, GWL_STYLE);
  ::SetWindowLongPtrW(b, GWL_STYLE, faixa ? estilo & ~PBS_MARQUEE : estilo | PBS_MARQUEE);
  ::SendMessageW(b, PBM_SETMARQUEE, faixa ? FALSE : TRUE, 0);
  // Range and position are set only when the length is known.
  if (!faixa) return;
  ::SendMessageW(b, PBM_SETRANGE32, 0, faixa->maximo);
  ::SendMessageW(b, PBM_SETPOS, static_cast<WPARAM>(faixa->posicao), 0);
}

LRESULT CALLBACK JanelaSobreDono::Procedimento(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // The pointer passed as CreateWindowExW's last argument is stored here. Messages that arrive
  // before WM_NCCREATE find no object and get the default handling.
  if (msg == WM_NCCREATE)
    ::SetWindowLongPtrW(h, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  auto* j = reinterpret_cast<JanelaSobreDono*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
  if (j && msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
    j->comando(LOWORD(w));
    return 0;
  }
  // The timer is killed before the hook runs, so each SetTimer gives one call to temporizador,
  // which may set it again.
  if (j && msg == WM_TIMER) {
    ::KillTimer(h, w);
    j->temporizador();
    return 0;
  }
  // A null brush falls through to DefWindowProcW, which uses the system colours.
  if (j && msg == WM_CTLCOLORSTATIC)
    if (const HBRUSH b = j->cores(reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l)))
      return reinterpret_cast<LRESULT>(b);
  // WM_CLOSE never reaches DefWindowProcW, so neither the close box nor Alt+F4 destroys the
  // window; only fechar reacts.
  if (msg == WM_CLOSE) {
    if (j) j->fechar();
    return 0;
  }
  return ::DefWindowProcW(h, msg, w, l);
}

// The flag is read by reference before each wait, so a hook that sets it ends the loop once its
// message has been handled.
void JanelaSobreDono::serveAte(const bool& fim) {
  MSG m;
  while (!fim) {
    const BOOL r = ::GetMessageW(&m, nullptr, 0, 0);
    // A result of 0 means WM_QUIT was taken; it is posted again with its code so that the outer
    // loop also ends. A result of -1 just stops.
    if (r <= 0) {
      if (r == 0) ::PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    // A message that tecla or IsDialogMessageW consumes is not dispatched again.
    if (tecla(m) || ::IsDialogMessageW(janela_, &m)) continue;
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
}

}  // namespace kova::win

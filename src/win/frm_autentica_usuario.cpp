#include "win/frm_autentica_usuario.h"

// clang-format off
#include <commctrl.h>
// clang-format on

#include "app/visao/janela.h"
#include "app/visao/textos.h"
#include "errors/erro.h"
#include "schedule/credenciais.h"
#include "win/controles.h"

namespace kova::win {

namespace {

using platform::windows::Estreito;
using platform::windows::Largo;

int Escala(int v, UINT dpi) { return ::MulDiv(v, static_cast<int>(dpi), 96); }

std::string TextoDe(HWND h) {
  std::wstring t(static_cast<std::size_t>(::GetWindowTextLengthW(h)) + 1, L'\0');
  t.resize(static_cast<std::size_t>(::GetWindowTextW(h, t.data(), static_cast<int>(t.size()))));
  return Estreito(t);
}

}  // namespace

TfrmAutenticaUsuarioWindows::TfrmAutenticaUsuarioWindows(std::filesystem::path kovaIni, schedule::TEvCriptografa& crip,
                                                         HWND dono)
    : kovaIni_(std::move(kovaIni)), crip_(crip), dono_(dono) {
  const HINSTANCE instancia = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!::GetClassInfoExW(instancia, kClasseCredenciais, &wc)) {
    wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TfrmAutenticaUsuarioWindows::Procedimento;
    wc.hInstance = instancia;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClasseCredenciais;
    if (!::RegisterClassExW(&wc))
      throw errors::Erro("Não foi possível registrar a janela: " + platform::windows::TextoErro(::GetLastError()));
  }
  dpi_ = dono ? ::GetDpiForWindow(dono) : 96;
  // Only a close box in the title bar.
  constexpr DWORD kEstilo = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT r{0, 0, Escala(380, dpi_), Escala(244, dpi_)};
  ::AdjustWindowRectExForDpi(&r, kEstilo, FALSE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, dpi_);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ::GetMonitorInfoW(::MonitorFromWindow(dono, MONITOR_DEFAULTTOPRIMARY), &mi);
  const RECT& a = mi.rcWork;
  const int largura = r.right - r.left, altura = r.bottom - r.top;
  janela_ = ::CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClasseCredenciais,
                              Largo(app::visao::kTituloCredenciais).c_str(), kEstilo,
                              a.left + ((a.right - a.left) - largura) / 2, a.top + ((a.bottom - a.top) - altura) / 2,
                              largura, altura, dono, nullptr, instancia, this);
  if (!janela_)
    throw errors::Erro("Não foi possível criar a janela: " + platform::windows::TextoErro(::GetLastError()));
  fonte_ =
      ::CreateFontW(-Escala(11, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
  using namespace app::visao;
  cria(WC_STATICW, kRotuloUsuarioRede, SS_LEFT | SS_NOPREFIX, 0, {10, 8, 370, 38});
  cria(WC_STATICW, kExemplosUsuarioRede, SS_LEFT | SS_NOPREFIX | SS_SUNKEN, 0, {10, 42, 370, 106});
  const HWND usuario = cria(WC_EDITW, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kEdUsrRede, {10, 112, 370, 134});
  cria(WC_STATICW, kRotuloSenhaRede, SS_LEFT | SS_NOPREFIX, 0, {10, 142, 370, 158});
  const HWND senha =
      cria(WC_EDITW, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, kMkUsrSenhaRede, {10, 162, 370, 184});
  ::SendMessageW(senha, EM_SETPASSWORDCHAR, L'*', 0);
  cria(WC_BUTTONW, kBotaoSalvar, WS_TABSTOP | BS_PUSHBUTTON, kBtnSalva, {196, 204, 280, 232});
  cria(WC_BUTTONW, kBotaoSair, WS_TABSTOP | BS_PUSHBUTTON, kBtnSairCredenciais, {286, 204, 370, 232});
  const auto campos = schedule::LeCredenciais(kovaIni_, crip_);
  ::SetWindowTextW(usuario, Largo(campos.usuario).c_str());
  ::SetWindowTextW(senha, Largo(campos.senha).c_str());
}

TfrmAutenticaUsuarioWindows::~TfrmAutenticaUsuarioWindows() {
  // The owner first, so that it gets the activation back.
  if (dono_) ::EnableWindow(dono_, TRUE);
  ::SetWindowLongPtrW(janela_, GWLP_USERDATA, 0);
  ::DestroyWindow(janela_);
  ::DeleteObject(fonte_);
}

HWND TfrmAutenticaUsuarioWindows::cria(const wchar_t* classe, const char* texto, DWORD estilo, int id, RECT area) {
  const HWND h =
      ::CreateWindowExW(0, classe, Largo(app::visao::TextoDeCaixa(texto, "\r\n")).c_str(),
                        WS_CHILD | WS_VISIBLE | estilo, Escala(area.left, dpi_), Escala(area.top, dpi_),
                        Escala(area.right - area.left, dpi_), Escala(area.bottom - area.top, dpi_), janela_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(fonte_), TRUE);
  return h;
}

void TfrmAutenticaUsuarioWindows::executa() {
  if (dono_) ::EnableWindow(dono_, FALSE);
  ::ShowWindow(janela_, SW_SHOW);
  ::SetFocus(::GetDlgItem(janela_, kEdUsrRede));
  MSG m;
  while (!fechada_) {
    const BOOL r = ::GetMessageW(&m, nullptr, 0, 0);
    if (r <= 0) {
      if (r == 0) ::PostQuitMessage(static_cast<int>(m.wParam));  // for the main loop
      break;
    }
    if (tecla(m) || ::IsDialogMessageW(janela_, &m)) continue;
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  ::ShowWindow(janela_, SW_HIDE);
  if (erro_) std::rethrow_exception(std::exchange(erro_, nullptr));
}

bool TfrmAutenticaUsuarioWindows::tecla(const MSG& m) {
  if (m.message != WM_KEYDOWN) return false;
  if (m.hwnd != ::GetDlgItem(janela_, kEdUsrRede) && m.hwnd != ::GetDlgItem(janela_, kMkUsrSenhaRede)) return false;
  if (m.wParam != VK_RETURN && m.wParam != VK_DOWN && m.wParam != VK_UP) return false;
  ::SetFocus(::GetNextDlgTabItem(janela_, m.hwnd, m.wParam == VK_UP));
  return true;
}

void TfrmAutenticaUsuarioWindows::btnSalvaClick() {
  schedule::GravaCredenciais(
      kovaIni_, crip_, {TextoDe(::GetDlgItem(janela_, kEdUsrRede)), TextoDe(::GetDlgItem(janela_, kMkUsrSenhaRede))});
  fechada_ = true;
}

// A failed write closes the dialog and reaches the caller from executa.
LRESULT CALLBACK TfrmAutenticaUsuarioWindows::Procedimento(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NCCREATE)
    ::SetWindowLongPtrW(h, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  auto* d = reinterpret_cast<TfrmAutenticaUsuarioWindows*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
  if (d && msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
    if (LOWORD(w) == kBtnSalva) {
      try {
        d->btnSalvaClick();
      } catch (...) {
        d->erro_ = std::current_exception();
        d->fechada_ = true;
      }
    }
    if (LOWORD(w) == kBtnSairCredenciais) d->fechada_ = true;
    return 0;
  }
  if (d && msg == WM_CLOSE) {
    d->fechada_ = true;
    return 0;
  }
  return ::DefWindowProcW(h, msg, w, l);
}

}  // namespace kova::win

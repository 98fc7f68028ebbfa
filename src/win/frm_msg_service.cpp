/*
 * Shows a service script's output in a window created on demand. Mostra builds the window and
 * serves pending messages, Progresso drives the gauge, and Acrescenta appends text to both the
 * memo and saida_. Fecha decides from saida_ whether to wait for the user's close or to pause a
 * second, and then destroys the window. Every call but Mostra does nothing visible when there is
 * no window, but the text is still kept in saida_.
 */
#include "win/frm_msg_service.h"

// clang-format off
#include <commctrl.h>
// clang-format on

#include <chrono>

#include "app/visao/agenda.h"
#include "win/controles.h"
#include "win/janela_sobre_dono.h"

namespace kova::win {

namespace {

using platform::windows::Largo;

constexpr COLORREF kMarinho = RGB(0, 0, 128);

// The system's "\r\n" for the edit control.
std::wstring LinhasDoWindows(const std::string& texto) {
  std::wstring r;
  for (wchar_t c : Largo(texto)) {
    if (c == L'\r') continue;
    if (c == L'\n') r += L'\r';
    r += c;
  }
  return r;
}

}  // namespace

// The window: wide enough for the scripts' 64-character banner lines.
class TfrmMsgService::Janela : public JanelaSobreDono {
 public:
  explicit Janela(HWND dono) : JanelaSobreDono(dono, "", {488, 226}, kClasseMsgService) {
    cria(PROGRESS_CLASSW, "", 0, kEvGauge1, {4, 4, 484, 20});
    const HWND memo =
        cria(WC_EDITW, "",
             WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL, kMemo3,
             {4, 24, 484, 188});
    ::SendMessageW(memo, EM_SETLIMITTEXT, 0, 0);
    // A negative height asks for that character height in pixels: 12 at 96 dpi, 18 at 144 dpi.
    fonteMemo_ = ::CreateFontW(-::MulDiv(12, static_cast<int>(dpi_), 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                               FIXED_PITCH | FF_MODERN, L"Courier New");
    ::SendMessageW(memo, WM_SETFONT, reinterpret_cast<WPARAM>(fonteMemo_), TRUE);
    // Created hidden; esperaFechar shows it only when the output must stay on screen.
    const HWND fechar = cria(WC_BUTTONW, "&Fechar", BS_PUSHBUTTON | WS_TABSTOP, kBtnFecharMsg, {388, 194, 484, 220});
    ::ShowWindow(fechar, SW_HIDE);
    mostra();
  }
  // The memo uses this font for as long as the window lives, so it is deleted only here.
  ~Janela() override { ::DeleteObject(fonteMemo_); }

  HWND memo() const { return ::GetDlgItem(janela_, kMemo3); }

  void progresso(int posicao, int maximo) {
    const HWND g = ::GetDlgItem(janela_, kEvGauge1);
    ::SendMessageW(g, PBM_SETRANGE32, 0, maximo);
    ::SendMessageW(g, PBM_SETPOS, static_cast<WPARAM>(posicao), 0);
  }

  // The output stays on screen until "&Fechar"; WM_QUIT goes back to the main loop.
  void esperaFechar() {
    const HWND fechar = ::GetDlgItem(janela_, kBtnFecharMsg);
    ::ShowWindow(fechar, SW_SHOW);
    ::SetFocus(fechar);
    // Cleared each time so that a second wait does not end at once.
    fechada_ = false;
    serveAte(fechada_);
  }

  // A moment to read the output, with the window's messages served.
  void espera(std::chrono::milliseconds tempo) {
    const auto fim = std::chrono::steady_clock::now() + tempo;
    // The clock is read again after every wake-up, so the wait ends on time however many messages
    // arrive.
    for (auto agora = std::chrono::steady_clock::now(); agora < fim; agora = std::chrono::steady_clock::now()) {
      // Rounded down to whole milliseconds; less than one left gives a zero wait, and the loop
      // just polls.
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - agora);
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(resta.count()), QS_ALLINPUT);
      MSG m;
      while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is posted again and the wait stops, so the loop that owns the program still
        // receives it.
        if (m.message == WM_QUIT) {
          ::PostQuitMessage(static_cast<int>(m.wParam));
          return;
        }
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
      }
    }
  }

 private:
  void comando(int id) override {
    if (id == kBtnFecharMsg) fechada_ = true;
  }

  HBRUSH cores(HDC dc, HWND controle) override {
    // Other controls keep their default colours.
    if (controle != memo()) return nullptr;
    ::SetTextColor(dc, kMarinho);
    ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
    return ::GetSysColorBrush(COLOR_WINDOW);
  }

  HFONT fonteMemo_ = nullptr;
  bool fechada_ = false;
};

TfrmMsgService::TfrmMsgService(HWND dono) : dono_(dono) {}

TfrmMsgService::~TfrmMsgService() = default;

void TfrmMsgService::Mostra() {
  // Built on the first call only; later calls just serve messages.
  if (!janela_) janela_ = std::make_unique<Janela>(dono_);
  // A zero wait serves what is already queued, so the new window paints.
  janela_->espera(std::chrono::milliseconds(0));
}

void TfrmMsgService::Progresso(int posicao, int maximo) {
  if (janela_) janela_->progresso(posicao, maximo);
}

void TfrmMsgService::Limpa() {
  // Cleared even without a window, so Fecha judges only the output since this call.
  saida_.clear();
  if (janela_) ::SetWindowTextW(janela_->memo(), L"");
}

void TfrmMsgService::Acrescenta(const std::string& texto) {
  saida_ += texto;
  if (!janela_) return;
  const HWND memo = janela_->memo();
  const std::wstring t = LinhasDoWindows(texto);
  // An empty selection at the end, once replaced, inserts the text after everything already there.
  const auto fim = static_cast<WPARAM>(::GetWindowTextLengthW(memo));
  ::SendMessageW(memo, EM_SETSEL, fim, static_cast<LPARAM>(fim));
  ::SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(t.c_str()));
  ::UpdateWindow(memo);
}

// A step that failed leaves its output until the user closes it; a good one stays a moment.
void TfrmMsgService::Fecha() {
  if (!janela_) return;
  // Judged on all the output since the last Limpa, not on the last piece alone.
  if (app::visao::SaidaComProblemas(saida_))
    janela_->esperaFechar();
  else
    janela_->espera(std::chrono::milliseconds(1000));
  // The next Mostra builds a new window.
  janela_.reset();
}

}  // namespace kova::win

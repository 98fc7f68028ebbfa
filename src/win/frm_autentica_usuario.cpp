/*
 * Builds a modal dialog for the network user and password. The constructor lays out labels, two
 * edits and two buttons, fills the edits from schedule::LeCredenciais and shows the dialog.
 * executa serves messages until fechada_ is set by Save, Exit or the close box. Save writes
 * through schedule::GravaCredenciais; a failure there is stored in erro_ and rethrown by executa
 * once the window is hidden.
 */
#include "win/frm_autentica_usuario.h"

// clang-format off
#include <commctrl.h>
// clang-format on

#include <utility>

#include "app/visao/janela.h"
#include "app/visao/textos.h"
#include "schedule/credenciais.h"
#include "win/controles.h"

namespace kova::win {

namespace {

using platform::windows::Estreito;
using platform::windows::Largo;

std::string TextoDe(HWND h) {
  // One extra character holds the terminator; the string is then cut to the count GetWindowTextW
  // actually copied.
  std::wstring t(static_cast<std::size_t>(::GetWindowTextLengthW(h)) + 1, L'\0');
  t.resize(static_cast<std::size_t>(::GetWindowTextW(h, t.data(), static_cast<int>(t.size()))));
  return Estreito(t);
}

std::string Linhas(const char* texto) { return app::visao::TextoDeCaixa(texto, "\r\n"); }

}  // namespace

TfrmAutenticaUsuarioWindows::TfrmAutenticaUsuarioWindows(std::filesystem::path kovaIni, schedule::TEvCriptografa& crip,
                                                         HWND dono)
    : JanelaSobreDono(dono, app::visao::kTituloCredenciais, {380, 244}, kClasseCredenciais, true),
      kovaIni_(std::move(kovaIni)),
      crip_(crip) {
  using namespace app::visao;
  cria(WC_STATICW, Linhas(kRotuloUsuarioRede), SS_LEFT | SS_NOPREFIX, 0, {10, 8, 370, 38});
  cria(WC_STATICW, Linhas(kExemplosUsuarioRede), SS_LEFT | SS_NOPREFIX | SS_SUNKEN, 0, {10, 42, 370, 106});
  const HWND usuario = cria(WC_EDITW, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kEdUsrRede, {10, 112, 370, 134});
  cria(WC_STATICW, kRotuloSenhaRede, SS_LEFT | SS_NOPREFIX, 0, {10, 142, 370, 158});
  const HWND senha =
      cria(WC_EDITW, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, kMkUsrSenhaRede, {10, 162, 370, 184});
  ::SendMessageW(senha, EM_SETPASSWORDCHAR, L'*', 0);
  cria(WC_BUTTONW, kBotaoSalvar, WS_TABSTOP | BS_PUSHBUTTON, kBtnSalva, {196, 204, 280, 232});
  cria(WC_BUTTONW, kBotaoSair, WS_TABSTOP | BS_PUSHBUTTON, kBtnSairCredenciais, {286, 204, 370, 232});
  // Read after every control exists, so both edits hold the stored values before the dialog
  // appears.
  const auto campos = schedule::LeCredenciais(kovaIni_, crip_);
  ::SetWindowTextW(usuario, Largo(campos.usuario).c_str());
  ::SetWindowTextW(senha, Largo(campos.senha).c_str());
  mostra();
}

void TfrmAutenticaUsuarioWindows::executa() {
  ::SetFocus(::GetDlgItem(janela_, kEdUsrRede));
  serveAte(fechada_);
  ::ShowWindow(janela_, SW_HIDE);
  // std::exchange empties erro_, so a later executa call does not raise the same error again.
  if (erro_) std::rethrow_exception(std::exchange(erro_, nullptr));
}

bool TfrmAutenticaUsuarioWindows::tecla(const MSG& m) {
  if (m.message != WM_KEYDOWN) return false;
  // Only the two edits get this navigation; keys in the buttons take the normal path.
  if (m.hwnd != ::GetDlgItem(janela_, kEdUsrRede) && m.hwnd != ::GetDlgItem(janela_, kMkUsrSenhaRede)) return false;
  if (m.wParam != VK_RETURN && m.wParam != VK_DOWN && m.wParam != VK_UP) return false;
  ::SetFocus(::GetNextDlgTabItem(janela_, m.hwnd, m.wParam == VK_UP));
  return true;
}

// No exception may cross the window procedure: a failed write closes the
// dialog and is raised by executa.
void TfrmAutenticaUsuarioWindows::comando(int id) {
  if (id == kBtnSalva) {
    try {
      btnSalvaClick();
    } catch (...) {
      erro_ = std::current_exception();
    }
  }
  // Save closes the dialog even when the write failed; the caught error is what reports it.
  if (id == kBtnSalva || id == kBtnSairCredenciais) fechada_ = true;
}

void TfrmAutenticaUsuarioWindows::btnSalvaClick() {
  schedule::GravaCredenciais(
      kovaIni_, crip_, {TextoDe(::GetDlgItem(janela_, kEdUsrRede)), TextoDe(::GetDlgItem(janela_, kMkUsrSenhaRede))});
}

}  // namespace kova::win

/*
 * Registers a window class for the running module, with an arrow cursor, the button-face
 * background and an optional icon, once per class name.
 */
#include "win/classe_janela.h"

#include "errors/erro.h"

namespace kova::win {

void RegistraClasse(const wchar_t* nome, WNDPROC procedimento, HICON icone) {
  const HINSTANCE instancia = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // A class already registered under this name is left as it is, so repeated calls only return.
  if (::GetClassInfoExW(instancia, nome, &wc)) return;
  wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedimento;
  wc.hInstance = instancia;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hIcon = icone;
  wc.lpszClassName = nome;
  if (!::RegisterClassExW(&wc))
    throw errors::Erro("Não foi possível registrar a janela: " + platform::windows::TextoErro(::GetLastError()));
}

}  // namespace kova::win

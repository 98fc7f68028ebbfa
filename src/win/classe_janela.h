#pragma once
// What every Win32 window of the program needs: its class registered once,
// and sizes given at 96 dots per inch scaled to the window's DPI.
#include "platform/windows/sistema.h"

namespace kova::win {

// Registers the window class `nome` of this program (arrow cursor, dialog
// colour, `icone` when given) unless it already is; raises errors::Erro when
// the system refuses it.
void RegistraClasse(const wchar_t* nome, WNDPROC procedimento, HICON icone = nullptr);

// `v` pixels at 96 dots per inch, at `dpi`.
inline int Escala(int v, UINT dpi) { return ::MulDiv(v, static_cast<int>(dpi), 96); }

}  // namespace kova::win

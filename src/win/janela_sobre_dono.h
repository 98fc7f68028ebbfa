#pragma once
// The Win32 views' small windows over a main window: centred, the owner
// disabled while they are shown, controls placed at their 96-dpi rectangles.
#include <cstdint>
#include <string>

#include "platform/windows/sistema.h"

namespace kova::win {

// A small window over `dono` (progress, a command's output), which stays disabled while it is shown.
class JanelaSobreDono {
 public:
  JanelaSobreDono(const JanelaSobreDono&) = delete;
  JanelaSobreDono& operator=(const JanelaSobreDono&) = delete;
  HWND handle() const { return janela_; }

 protected:
  // `classe`: the window class, when not the transfer windows' own;
  // `fechavel`: with a close box (fechar()).
  JanelaSobreDono(HWND dono, const char* titulo, SIZE tamanho, const wchar_t* classe = nullptr, bool fechavel = false);
  virtual ~JanelaSobreDono();
  // A control at its 96-dpi rectangle.
  HWND cria(const wchar_t* classe, const std::string& texto, DWORD estilo, int id, RECT area);
  void defineTexto(int id, const std::string& texto);
  void defineBarraDe(int id, std::int64_t posicao, std::int64_t maximo);
  void redesenha() { ::UpdateWindow(janela_); }
  // Shown once the derived window has placed and filled its controls: nothing
  // typed or sent to it before that can be overwritten by its own filling.
  void mostra() {
    ::ShowWindow(janela_, SW_SHOW);
    redesenha();
  }
  // Serves the thread's messages until `fim` is set (the window's own loop);
  // WM_QUIT is given back to the main loop.
  void serveAte(const bool& fim);
  virtual void comando(int /*id*/) {}
  virtual void temporizador() {}
  // The colours of a static or read-only control; none: the system's.
  virtual HBRUSH cores(HDC /*dc*/, HWND /*controle*/) { return nullptr; }
  // The close box; without one, nothing closes the window but its owner's code.
  virtual void fechar() {}
  // A key seen before the dialog keys; true when taken.
  virtual bool tecla(const MSG& /*m*/) { return false; }

  HWND dono_;
  HWND janela_ = nullptr;
  HFONT fonte_ = nullptr;
  UINT dpi_ = 96;

 private:
  static LRESULT CALLBACK Procedimento(HWND h, UINT msg, WPARAM w, LPARAM l);
};

}  // namespace kova::win

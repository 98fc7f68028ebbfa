#pragma once
// TfrmAutenticaUsuarioWindows drawn with the Win32 API: the network user and
// password the service mode keeps in KOVA.INI. Modal over its owner.
#include <exception>
#include <filesystem>

#include "platform/windows/sistema.h"
#include "schedule/criptografa.h"

namespace kova::win {

class TfrmAutenticaUsuarioWindows {
 public:
  // Opens with what KOVA.INI holds.
  TfrmAutenticaUsuarioWindows(std::filesystem::path kovaIni, schedule::TEvCriptografa& crip, HWND dono);
  ~TfrmAutenticaUsuarioWindows();
  TfrmAutenticaUsuarioWindows(const TfrmAutenticaUsuarioWindows&) = delete;
  TfrmAutenticaUsuarioWindows& operator=(const TfrmAutenticaUsuarioWindows&) = delete;

  // Shown until "&Salvar" (which writes), "Sai&r" or the close box.
  void executa();

 private:
  static LRESULT CALLBACK Procedimento(HWND h, UINT msg, WPARAM w, LPARAM l);
  HWND cria(const wchar_t* classe, const char* texto, DWORD estilo, int id, RECT area);
  // Enter and Down move to the next control, Up to the previous one.
  bool tecla(const MSG& m);
  void btnSalvaClick();

  std::filesystem::path kovaIni_;
  schedule::TEvCriptografa& crip_;
  HWND dono_;
  HWND janela_ = nullptr;
  HFONT fonte_ = nullptr;
  UINT dpi_ = 96;
  bool fechada_ = false;
  std::exception_ptr erro_;  // of "&Salvar", raised by executa
};

}  // namespace kova::win

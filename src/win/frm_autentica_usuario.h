#pragma once
// TfrmAutenticaUsuarioWindows drawn with the Win32 API: the network user and
// password the service mode keeps in KOVA.INI. Modal over its owner.
#include <exception>
#include <filesystem>

#include "schedule/criptografa.h"
#include "win/janela_sobre_dono.h"

namespace kova::win {

class TfrmAutenticaUsuarioWindows : private JanelaSobreDono {
 public:
  // Opens with what KOVA.INI holds.
  TfrmAutenticaUsuarioWindows(std::filesystem::path kovaIni, schedule::TEvCriptografa& crip, HWND dono);

  // Shown until "&Salvar" (which writes; its error is raised here), "Sai&r"
  // or the close box.
  void executa();

 private:
  void comando(int id) override;
  void fechar() override { fechada_ = true; }
  // Enter and Down move to the next control, Up to the previous one.
  bool tecla(const MSG& m) override;
  void btnSalvaClick();

  std::filesystem::path kovaIni_;
  schedule::TEvCriptografa& crip_;
  bool fechada_ = false;
  std::exception_ptr erro_;
};

}  // namespace kova::win

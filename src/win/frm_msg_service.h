#pragma once
// TfrmMsgService drawn with the Win32 API: a service script's output while it
// runs (EvGauge1, Memo3). After a failure it stays until the user closes it.
#include <memory>
#include <string>

#include "platform/windows/sistema.h"
#include "schedule/servico.h"

namespace kova::win {

class TfrmMsgService : public schedule::JanelaComando {
 public:
  // Shown over `dono` (none while the main window is being built), which stays disabled meanwhile.
  explicit TfrmMsgService(HWND dono = nullptr);
  ~TfrmMsgService() override;
  void defineDono(HWND dono) { dono_ = dono; }

  void Mostra() override;
  void Progresso(int posicao, int maximo) override;
  void Limpa() override;
  void Acrescenta(const std::string& texto) override;
  void Fecha() override;

 private:
  class Janela;
  HWND dono_;
  std::unique_ptr<Janela> janela_;
  std::string saida_;
};

}  // namespace kova::win

#pragma once
// The main window's part in the window messages between the suite's programs:
// a window of class TFKOVADownload beside it. Requests for authorization go to
// WMCopyData_RV; a second start of the updater brings the window forward.
// Each toolkit serves the endpoint from its own event loop.
#include <cstdint>
#include <functional>

#include "errors/tratador.h"
#include "platform/ipc.h"
#include "schedule/mensagens_processos.h"

namespace kova::app::visao {

class MensagensDaJanela {
 public:
  // `abrir`: brings the window forward; `statusT`: what an accepted
  // authorization relays ("T" when true). Errors of a handler reach `tratador`
  // once the sender has its result.
  MensagensDaJanela(std::function<void()> abrir, errors::TratadorExcecao& tratador, schedule::ChavesMensagens chaves,
                    std::function<bool()> statusT);
  MensagensDaJanela(const MensagensDaJanela&) = delete;
  MensagensDaJanela& operator=(const MensagensDaJanela&) = delete;

  platform::Janela handle() const { return endpoint_.handle(); }
  platform::Endpoint& endpoint() { return endpoint_; }

 private:
  std::int64_t WndProc(const platform::MensagemJanela& m);

  std::function<void()> abrir_;
  schedule::ChavesMensagens chaves_;
  std::function<bool()> statusT_;
  platform::Endpoint endpoint_;
};

}  // namespace kova::app::visao

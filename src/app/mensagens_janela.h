#pragma once
// The main window's part in the window messages between the suite's programs:
// its window of class TFKOVADownload, served by the Qt event loop. Requests for
// authorization go to WMCopyData_RV; a second start of the updater brings the
// window forward.
#include <cstdint>
#include <functional>
#include <memory>

#include "errors/tratador.h"
#include "platform/ipc.h"
#include "schedule/mensagens_processos.h"

class QSocketNotifier;

namespace kova::app {

class TFKOVADownload;

class MensagensJanela {
 public:
  // `statusT`: what an accepted authorization relays ("T" when true).
  MensagensJanela(TFKOVADownload& janela, errors::TratadorExcecao& tratador, schedule::ChavesMensagens chaves,
                  std::function<bool()> statusT);
  ~MensagensJanela();
  MensagensJanela(const MensagensJanela&) = delete;
  MensagensJanela& operator=(const MensagensJanela&) = delete;

  platform::Janela handle() const { return endpoint_.handle(); }

 private:
  // Every message to the main window enters here; what escapes goes to the
  // application's exception handler.
  std::int64_t WndProc(const platform::MensagemJanela& m);

  TFKOVADownload& janela_;
  schedule::ChavesMensagens chaves_;
  std::function<bool()> statusT_;
  platform::Endpoint endpoint_;
  std::unique_ptr<QSocketNotifier> notificador_;
};

}  // namespace kova::app

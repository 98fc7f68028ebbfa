#pragma once
// The main window's window messages (visao::MensagensDaJanela), served by the
// Qt event loop.
#include <memory>

#include "app/visao/mensagens.h"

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

  platform::Janela handle() const { return mensagens_.handle(); }

 private:
  visao::MensagensDaJanela mensagens_;
  std::unique_ptr<QSocketNotifier> notificador_;
};

}  // namespace kova::app

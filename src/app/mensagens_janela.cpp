/*
 * Serves the window's message endpoint from the Qt event loop: a read notifier on its descriptor
 * calls Atende, and the callback reopens the window through Abrir.
 */
#include "app/mensagens_janela.h"

#include <QSocketNotifier>

#include "app/janela_principal.h"

namespace kova::app {

// mensagens_ is declared first, so its endpoint exists before the notifier reads its descriptor,
// and the notifier is destroyed before it.
MensagensJanela::MensagensJanela(TFKOVADownload& janela, errors::TratadorExcecao& tratador,
                                 schedule::ChavesMensagens chaves, std::function<bool()> statusT)
    : mensagens_([&janela] { janela.Abrir(); }, tratador, std::move(chaves), std::move(statusT)),
      notificador_(std::make_unique<QSocketNotifier>(mensagens_.endpoint().descritor(), QSocketNotifier::Read)) {
  QObject::connect(notificador_.get(), &QSocketNotifier::activated, [this] { mensagens_.endpoint().Atende(); });
}

MensagensJanela::~MensagensJanela() = default;

}  // namespace kova::app

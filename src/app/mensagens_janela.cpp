#include "app/mensagens_janela.h"

#include <QSocketNotifier>

#include "app/janela_principal.h"

namespace kova::app {

MensagensJanela::MensagensJanela(TFKOVADownload& janela, errors::TratadorExcecao& tratador,
                                 schedule::ChavesMensagens chaves, std::function<bool()> statusT)
    : janela_(janela),
      chaves_(std::move(chaves)),
      statusT_(std::move(statusT)),
      endpoint_(
          schedule::kClasseAtualizador, [this](const platform::MensagemJanela& m) { return WndProc(m); },
          [&tratador](const std::exception& e) { tratador.AppException(e); }),
      notificador_(std::make_unique<QSocketNotifier>(endpoint_.descritor(), QSocketNotifier::Read)) {
  QObject::connect(notificador_.get(), &QSocketNotifier::activated, [this] { endpoint_.Atende(); });
}

MensagensJanela::~MensagensJanela() = default;

std::int64_t MensagensJanela::WndProc(const platform::MensagemJanela& m) {
  switch (m.tipo) {
    case platform::TipoMensagem::TrazParaFrente:
      janela_.Abrir();
      return 1;
    case platform::TipoMensagem::CopyData:
      schedule::WMCopyData_RV(m, handle(), chaves_, statusT_());
      return 0;
  }
  return 0;
}

}  // namespace kova::app

/*
 * Routes the endpoint's window messages to the main window: a bring-forward request calls abrir_,
 * and copied data goes to WMCopyData_RV with the keys and the current statusT answer.
 */
#include "app/visao/mensagens.h"

namespace kova::app::visao {

// endpoint_ is declared last, so abrir_, chaves_ and statusT_ are already built when the handler
// that reaches them through this is registered.
MensagensDaJanela::MensagensDaJanela(std::function<void()> abrir, errors::TratadorExcecao& tratador,
                                     schedule::ChavesMensagens chaves, std::function<bool()> statusT)
    : abrir_(std::move(abrir)),
      chaves_(std::move(chaves)),
      statusT_(std::move(statusT)),
      endpoint_(
          schedule::kClasseAtualizador, [this](const platform::MensagemJanela& m) { return WndProc(m); },
          [&tratador](const std::exception& e) { tratador.AppException(e); }) {}

std::int64_t MensagensDaJanela::WndProc(const platform::MensagemJanela& m) {
  switch (m.tipo) {
    case platform::TipoMensagem::TrazParaFrente:
      abrir_();
      // Bring-forward answers 1; copied data and any other message type answer 0.
      return 1;
    case platform::TipoMensagem::CopyData:
      schedule::WMCopyData_RV(m, handle(), chaves_, statusT_());
      return 0;
  }
  return 0;
}

}  // namespace kova::app::visao

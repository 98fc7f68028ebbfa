#pragma once
// Portuguese texts for the status codes of the Firebird client library.
#include <optional>
#include <string>

#include "errors/erro.h"
#include "platform/ui_port.h"

namespace kova::errors {

// The text for a status code, with the error's own message appended for the
// codes that carry it; empty for a code that is not listed.
std::optional<std::string> TraduzErroIB(long codigo, const std::string& mensagem);
std::optional<std::string> TraduzErroIB(const ErroFirebird& e);

// Shows the text once, with the caption and icon of `modelo`; nothing for an
// unlisted code. True when something was shown.
bool MostraErroIB(const ErroFirebird& e, platform::PortaUI& ui, platform::Mensagem modelo);
// The application handler's box: caption "Atenção", information icon.
platform::Mensagem ModeloErroIBAplicacao();
// The main window's plain message: the application's title, no icon, no owner.
platform::Mensagem ModeloErroIBJanela(const std::string& tituloAplicacao);

}  // namespace kova::errors

#pragma once
// Single instance at the program entry: one updater window per user session.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui_port.h"

namespace kova::app {

inline const char* const kJaAberto = "O aplicativo já se encontra aberto ou minimizado na bandeja do sistema!";

// Unless the first argument is "ok", a running updater means: show the message
// and bring that updater's window forward. True when this start must end.
bool OutraInstanciaAberta(const std::vector<std::string>& argumentos,
                          const std::function<void(const platform::Mensagem&)>& mostra);

}  // namespace kova::app

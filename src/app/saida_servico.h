#pragma once
// The service manager answers in English on the output of the service scripts:
// the lines the user can act on are told in Portuguese, the original kept
// beside them for support.
#include <string>

namespace kova::app {

std::string ExplicaSaidaServico(const std::string& saida);

}  // namespace kova::app

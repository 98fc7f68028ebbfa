#include "platform/servico_sistema.h"

// The Windows service's status goes through the service control manager
// elsewhere; there is no notification socket or journal stream.
namespace kova::platform {

bool NotificaPronto(const std::string&) { return false; }
bool NotificaStatus(const std::string&) { return false; }
bool NotificaParando() { return false; }
std::string ComPrioridade(int, Prioridade, const std::string& linha) { return linha; }

}  // namespace kova::platform

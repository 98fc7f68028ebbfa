/*
 * Both credentials are accepted and ignored; nothing is held or released.
 */
#include "platform/conta_rede.h"

namespace kova::platform {

ContaDeRede::ContaDeRede(const std::string&, const std::string&) {}
ContaDeRede::~ContaDeRede() = default;

}  // namespace kova::platform

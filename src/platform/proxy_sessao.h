#pragma once
// The proxy the user's session publishes, for the "?" button beside the proxy port.
#include <optional>
#include <string>

#include "platform/ambiente.h"

namespace kova::platform {

// The proxy as "host:port" (or whatever the system holds there); nothing when
// none is set or it is turned off.
// Windows: the current user's "Internet Settings" (ProxyEnable, ProxyServer;
// of a list per protocol, the "http=" entry); a key without ProxyEnable raises
// errors::Erro. POSIX: http_proxy or HTTP_PROXY without the scheme, the path
// and the credentials.
std::optional<std::string> ProxyDaSessao(const Ambiente& ambiente);

}  // namespace kova::platform

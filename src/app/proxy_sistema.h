#pragma once
// The proxy the desktop session publishes (http_proxy / HTTP_PROXY).
#include <optional>
#include <string>

#include "platform/ambiente.h"

namespace kova::app {

struct ProxySistema {
  std::string servidor, porta;
};

// "host:port" after an optional "scheme://" and "user:password@", split at the
// first ":"; empty when no variable is set or the text holds no ":".
std::optional<ProxySistema> ProxyDoSistema(const platform::Ambiente& ambiente);

}  // namespace kova::app

#pragma once
// The download accelerator's command line: seven arguments, each in double
// quotes, separated by single spaces.
#include <string>

namespace kova::transfer {

inline constexpr const char* kAcelerador = "turbo_baixador.exe";

// URL, folder (with its separator) and name in lower case (the name trimmed);
// the proxy values as typed.
std::string ParametrosAcelerador(const std::string& url, const std::string& pasta, const std::string& nome,
                                 const std::string& usuarioProxy, const std::string& senhaProxy,
                                 const std::string& servidorProxy, const std::string& portaProxy);

}  // namespace kova::transfer

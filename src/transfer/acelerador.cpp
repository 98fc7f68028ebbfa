/*
 * Builds a command-line argument string of seven values, each in double quotes and separated by
 * single spaces. URL, folder and trimmed name are lowercased; the proxy user, password, server and
 * port are passed as given.
 */
#include "transfer/acelerador.h"

#include "platform/arquivos.h"

namespace kova::transfer {

namespace {
std::string Aspas(const std::string& s) { return "\"" + s + "\""; }
}  // namespace

std::string ParametrosAcelerador(const std::string& url, const std::string& pasta, const std::string& nome,
                                 const std::string& usuarioProxy, const std::string& senhaProxy,
                                 const std::string& servidorProxy, const std::string& portaProxy) {
  using platform::Minusculas;
  return Aspas(Minusculas(url)) + " " + Aspas(Minusculas(pasta)) + " " + Aspas(Minusculas(platform::Trim(nome))) + " " +
         Aspas(usuarioProxy) + " " + Aspas(senhaProxy) + " " + Aspas(servidorProxy) + " " + Aspas(portaProxy);
}

}  // namespace kova::transfer

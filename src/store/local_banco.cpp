/*
 * Splits a database location into server, port and path when it has the shape host[/port]:path,
 * and otherwise returns it whole as a plain path with comServidor left false.
 */
#include "store/local_banco.h"

#include <algorithm>
#include <cctype>

#include "platform/arquivos.h"

namespace kova::store {

using platform::Trim;

LocalBanco DivideLocal(const std::string& local) {
  LocalBanco r;
  const std::string s = Trim(local);
  const bool barraInvertida = s.find('\\') != std::string::npos;
  const auto doisPontos = std::count(s.begin(), s.end(), ':');
  // A location with a backslash needs at least two colons ("srv:C:\db.fdb": host plus drive); one
  // without needs exactly one. So "C:\db.fdb", with a backslash and a single colon, stays a plain
  // path.
  if (!((barraInvertida && doisPontos >= 2) || (!barraInvertida && doisPontos == 1))) {
    r.caminho = s;
    return r;
  }
  const std::size_t c = s.find(':');
  const std::string prefixo = s.substr(0, c);
  // "C:/pasta" is a drive, not a host.
  if (prefixo.size() == 1 && std::isalpha(static_cast<unsigned char>(prefixo[0]))) {
    r.caminho = s;
    return r;
  }
  r.comServidor = true;
  r.caminho = Trim(s.substr(c + 1));
  const std::size_t b = prefixo.find('/');
  if (b == std::string::npos) {
    // host:path without a port: the server's default port.
    r.servidor = Trim(prefixo);
    r.porta = "3050";
  } else {
    r.servidor = Trim(prefixo.substr(0, b));
    // "srv/3051:db" gives servidor "srv" and porta "3051".
    r.porta = Trim(prefixo.substr(b + 1));
  }
  return r;
}

}  // namespace kova::store

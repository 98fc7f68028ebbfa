/*
 * Reads environment variables, and the name of the account the process runs as, looked up from the
 * effective uid in the password database.
 */
#include "platform/ambiente.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace kova::platform {

std::optional<std::string> AmbienteSistema::variavel(const std::string& nome) const {
  const char* v = std::getenv(nome.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> UsuarioDoProcesso() {
  const long sugerido = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(sugerido > 0 ? static_cast<std::size_t>(sugerido) : 4096);
  passwd pw{};
  passwd* achado = nullptr;
  // getpwuid_r gives ERANGE while the buffer is too small, so it doubles from sysconf's hint (or
  // 4096) until the entry fits or it reaches 1 MiB; an entry still not found then yields nullopt.
  while (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &achado) == ERANGE && buf.size() < (1u << 20))
    buf.resize(buf.size() * 2);
  if (achado == nullptr || achado->pw_name == nullptr) return std::nullopt;
  return std::string(achado->pw_name);
}

}  // namespace kova::platform

/*
 * Reads environment variables and the process's user name through wide Windows calls, returning
 * narrow strings.
 */
#include "platform/ambiente.h"

#include <cstdlib>

#include "platform/windows/sistema.h"

namespace kova::platform {

std::optional<std::string> AmbienteSistema::variavel(const std::string& nome) const {
  const wchar_t* v = ::_wgetenv(windows::Largo(nome).c_str());
  if (!v) return std::nullopt;
  return windows::Estreito(v);
}

std::optional<std::string> UsuarioDoProcesso() {
  wchar_t nome[257];
  DWORD n = 257;
  if (!::GetUserNameW(nome, &n) || n == 0) return std::nullopt;
  // n includes the terminating null, which is dropped.
  return windows::Estreito(std::wstring_view(nome, n - 1));
}

}  // namespace kova::platform

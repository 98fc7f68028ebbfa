#include "platform/locale.h"

#include "platform/windows/sistema.h"

namespace kova::platform {

// Text reaches the system as UTF-16 at every call and archive names are read
// as UTF-8 from libarchive's wide form: nothing depends on the C locale here.
bool GaranteLocaleUtf8() { return true; }

std::string NomeCurtoDoDia(int diaSemana) {
  // LOCALE_SABBREVDAYNAME1 is Monday; 0 here is Sunday.
  const LCTYPE tipo = LOCALE_SABBREVDAYNAME1 + static_cast<LCTYPE>((diaSemana % 7 + 6) % 7);
  wchar_t nome[32];
  const int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, tipo, nome, 32);
  return n > 1 ? windows::Estreito(std::wstring_view(nome, static_cast<std::size_t>(n - 1))) : "";
}

}  // namespace kova::platform

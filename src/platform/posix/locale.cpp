#include "platform/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <clocale>
#include <cstring>
#include <initializer_list>

namespace kova::platform {

namespace {

bool CtypeUtf8() {
  const char* cs = nl_langinfo(CODESET);
  return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

}  // namespace

bool GaranteLocaleUtf8() {
  if (CtypeUtf8()) return true;
  // The environment's choice first, then the locales every glibc system has.
  for (const char* nome : {"", "C.UTF-8", "C.utf8", "en_US.UTF-8", "pt_BR.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, nome) && CtypeUtf8()) return true;
  }
  return false;
}

}  // namespace kova::platform

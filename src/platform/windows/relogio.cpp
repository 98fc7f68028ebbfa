#include "platform/relogio.h"

#include <chrono>
#include <ctime>

namespace kova::platform {

// The C runtime's local time follows the system's time zone (or TZ when set).
DataHora DataHoraLocal(long long segundos, int ms) {
  const __time64_t t = segundos;
  std::tm tm{};
  ::_localtime64_s(&tm, &t);
  return DataHora{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms};
}

}  // namespace kova::platform

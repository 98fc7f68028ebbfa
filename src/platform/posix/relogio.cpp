/*
 * Converts seconds since the epoch to local calendar fields, turning the 1900-based year and
 * 0-based month into plain numbers.
 */
#include "platform/relogio.h"

#include <chrono>
#include <ctime>

namespace kova::platform {

DataHora DataHoraLocal(long long segundos, int ms) {
  std::time_t t = static_cast<std::time_t>(segundos);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DataHora{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms};
}

}  // namespace kova::platform

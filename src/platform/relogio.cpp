/*
 * Reads the system clock as local time and converts local calendar time back to POSIX seconds.
 */
#include "platform/relogio.h"

#include <chrono>
#include <ctime>

namespace kova::platform {

long long SegundosLocais(const DataHora& d) {
  std::tm t{};
  t.tm_year = d.ano - 1900;
  t.tm_mon = d.mes - 1;
  t.tm_mday = d.dia;
  t.tm_hour = d.hora;
  t.tm_min = d.minuto;
  t.tm_sec = d.segundo;
  // -1 lets mktime decide whether daylight saving applies to that date.
  t.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&t));
}

DataHora RelogioSistema::agora() const {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return DataHoraLocal(ms / 1000, static_cast<int>(ms % 1000));
}

}  // namespace kova::platform

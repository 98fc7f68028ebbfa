#pragma once
// The time from one date-time to a later one, as the check compares dates.
#include <string>

#include "platform/data_hora.h"

namespace kova::install {

struct PartesPeriodo {
  long long dias = 0;
  int horas = 0, minutos = 0, segundos = 0;
  bool algumaPositiva() const { return dias > 0 || horas > 0 || minutos > 0 || segundos > 0; }
};

// Whole days, hours, minutes and seconds from DataVenc to DataAtual; all zero
// when DataVenc is later. Computed on whole milliseconds, so 10 days, 3 hours
// and 5 seconds never come out as 4 seconds.
PartesPeriodo PartesDoPeriodo(const platform::DataHora& DataVenc, const platform::DataHora& DataAtual);

// "0" when DataVenc is later than DataAtual; otherwise the four numbers joined
// without separators or leading zeros (10 days, 3 h, 0 min, 5 s give "10305").
std::string Periodo(const platform::DataHora& DataVenc, const platform::DataHora& DataAtual);

}  // namespace kova::install

#pragma once
// The ticked slots of the weekly schedule on the calendar: the next one, the
// ones that passed between two moments, the longest wait between two. Wall
// clock arithmetic on the dates themselves, as the tick sees them.
#include <optional>

#include "platform/data_hora.h"
#include "schedule/confdb.h"

namespace kova::schedule {

// The first ticked slot after the minute of `agora`; none when nothing is ticked.
std::optional<platform::DataHora> ProximoHorario(const TAgenda& agenda, const platform::DataHora& agora);

// The ticked slots after the minute of `desde` and before the minute of `ate`
// (looking back a year at most): how many, and the latest.
struct HorariosPassados {
  int quantos = 0;
  platform::DataHora ultimo;
};
HorariosPassados HorariosEntre(const TAgenda& agenda, const platform::DataHora& desde, const platform::DataHora& ate);

// The longest wait, in minutes, from one ticked slot to the next across the
// week; a week when one slot or none is ticked.
long long PeriodoDaAgenda(const TAgenda& agenda);

// Minutes from 1970-01-01 00:00 on the calendar (no time zone), and back.
long long MinutoDoCalendario(const platform::DataHora& d);
platform::DataHora DataDoMinuto(long long minuto);

// "seg 14/12 08:30".
std::string FormataHorarioCurto(const platform::DataHora& d);

}  // namespace kova::schedule

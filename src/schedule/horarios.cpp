/*
 * Maps the weekly schedule onto calendar time. It numbers minutes from 1970-01-01 and steps
 * through half-hour boundaries, asking Devido about each slot's day code and "HH:MM" text.
 * ProximoHorario, HorariosEntre and PeriodoDaAgenda are all such scans. MinutoDoCalendario and
 * DataDoMinuto convert between the minute count and DataHora.
 */
#include "schedule/horarios.h"

#include <chrono>

#include "platform/arquivos.h"
#include "schedule/agendador.h"

namespace kova::schedule {

namespace {

namespace ch = std::chrono;

constexpr long long kMinutosDia = 24 * 60;
constexpr long long kMinutosSemana = 7 * kMinutosDia;
constexpr long long kMeiaHora = 30;

// Whether the slot that begins at `minuto` (a multiple of half an hour) is ticked.
bool Marcado(const TAgenda& agenda, long long minuto) {
  const platform::DataHora d = DataDoMinuto(minuto);
  // The slot is judged by Devido from the day code and "HH:MM" text of its start, not by indexing
  // the arrays directly.
  return Devido(agenda, CodigoDoDia(d), platform::FormataHora(d));
}

// The first slot boundary after the minute `m`.
long long ProximaMeiaHora(long long m) { return (m / kMeiaHora + 1) * kMeiaHora; }

}  // namespace

long long MinutoDoCalendario(const platform::DataHora& d) {
  const ch::sys_days dia{ch::year{d.ano} / ch::month{static_cast<unsigned>(d.mes)} /
                         ch::day{static_cast<unsigned>(d.dia)}};
  // 1970-01-02 01:30 gives 1 * 1440 + 90 = 1530.
  return static_cast<long long>(dia.time_since_epoch().count()) * kMinutosDia + d.hora * 60 + d.minuto;
}

platform::DataHora DataDoMinuto(long long minuto) {
  // Floor division puts minutes before the epoch on the previous day: -1 gives dias -1 and resto
  // 1439, that is 1969-12-31 23:59.
  const long long dias = minuto >= 0 ? minuto / kMinutosDia : (minuto - kMinutosDia + 1) / kMinutosDia;
  const ch::year_month_day ymd{ch::sys_days{ch::days{dias}}};
  const long long resto = minuto - dias * kMinutosDia;
  platform::DataHora d;
  d.ano = static_cast<int>(ymd.year());
  d.mes = static_cast<int>(static_cast<unsigned>(ymd.month()));
  d.dia = static_cast<int>(static_cast<unsigned>(ymd.day()));
  d.hora = static_cast<int>(resto / 60);
  d.minuto = static_cast<int>(resto % 60);
  return d;
}

std::optional<platform::DataHora> ProximoHorario(const TAgenda& agenda, const platform::DataHora& agora) {
  // The boundary is strictly after the current minute: 510 (08:30) gives 540 and 509 gives 510, so
  // a slot at the current minute is never returned.
  const long long inicio = ProximaMeiaHora(MinutoDoCalendario(agora));
  // The inclusive end also tries the same slot one week later, 337 boundaries in all.
  for (long long m = inicio; m <= inicio + kMinutosSemana; m += kMeiaHora)
    if (Marcado(agenda, m)) return DataDoMinuto(m);
  return std::nullopt;
}

HorariosPassados HorariosEntre(const TAgenda& agenda, const platform::DataHora& desde, const platform::DataHora& ate) {
  const long long fim = MinutoDoCalendario(ate);
  // Starts after the later of desde and 366 days before ate; the loop stops before ate's minute.
  long long m = ProximaMeiaHora(std::max(MinutoDoCalendario(desde), fim - 366 * kMinutosDia));
  HorariosPassados r;
  for (; m < fim; m += kMeiaHora) {
    if (!Marcado(agenda, m)) continue;
    ++r.quantos;
    r.ultimo = DataDoMinuto(m);
  }
  return r;
}

long long PeriodoDaAgenda(const TAgenda& agenda) {
  // Any week will do: slots repeat weekly.
  const long long semana = MinutoDoCalendario({2024, 1, 7});  // a Sunday
  long long anterior = -1, primeiro = -1, maior = 0;
  for (long long m = semana; m < semana + kMinutosSemana; m += kMeiaHora) {
    if (!Marcado(agenda, m)) continue;
    if (anterior >= 0) maior = std::max(maior, m - anterior);
    if (primeiro < 0) primeiro = m;
    anterior = m;
  }
  if (primeiro < 0 || primeiro == anterior) return kMinutosSemana;
  // Includes the wrap from the week's last ticked slot to the next week's first. With Monday 08:00
  // and Wednesday 08:00 the gaps are 2880 and 7200, so the result is 7200.
  return std::max(maior, primeiro + kMinutosSemana - anterior);
}

std::string FormataHorarioCurto(const platform::DataHora& d) {
  return platform::Minusculas(CodigoDoDia(d)) + " " + platform::FormataData(d).substr(0, 5) + " " +
         platform::FormataHora(d);
}

}  // namespace kova::schedule

/*
 * Measures how long ago a due date-time was. Both date-times become whole milliseconds since
 * 1970-01-01, their difference is split into days, hours, minutes and seconds, and Periodo joins
 * those parts.
 */
#include "install/periodo.h"

namespace kova::install {

namespace {

// Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
long long DiasCivis(int a, int m, int d) {
  // Counts the year from March so February's leap day falls at the year's end; 1970-01-01 gives
  // a=1969, era 4, ano 369, diaDoAno 306, and returns 0.
  a -= m <= 2;
  const long long era = (a >= 0 ? a : a - 399) / 400;
  const long long ano = a - era * 400;
  const long long diaDoAno = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long diaDaEra = ano * 365 + ano / 4 - ano / 100 + diaDoAno;
  return era * 146097 + diaDaEra - 719468;
}

long long Milissegundos(const platform::DataHora& h) {
  const long long dias = DiasCivis(h.ano, h.mes, h.dia);
  return (((dias * 24 + h.hora) * 60 + h.minuto) * 60 + h.segundo) * 1000 + h.milissegundo;
}

}  // namespace

PartesPeriodo PartesDoPeriodo(const platform::DataHora& DataVenc, const platform::DataHora& DataAtual) {
  const long long ms = Milissegundos(DataAtual) - Milissegundos(DataVenc);
  if (ms <= 0) return {};
  const long long s = ms / 1000;
  return {s / 86400, static_cast<int>(s % 86400 / 3600), static_cast<int>(s % 3600 / 60), static_cast<int>(s % 60)};
}

std::string Periodo(const platform::DataHora& DataVenc, const platform::DataHora& DataAtual) {
  // Only a strictly later DataVenc gives "0"; equal date-times reach the split and give "0000".
  if (DataVenc > DataAtual) return "0";
  const PartesPeriodo p = PartesDoPeriodo(DataVenc, DataAtual);
  return std::to_string(p.dias) + std::to_string(p.horas) + std::to_string(p.minutos) + std::to_string(p.segundos);
}

}  // namespace kova::install

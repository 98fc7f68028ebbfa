/*
 * Tests the schedule calendar. ProximoHorario finds the first marked slot after the current
 * minute. HorariosEntre counts the marked slots between two moments and gives the last one.
 * PeriodoDaAgenda gives the longest gap in the week. Agenda builds a TAgenda from week and slot
 * text, and Em builds a DataHora field by field. Results are compared through FormataDataHora,
 * which shows only date, hour and minute.
 */
#include "schedule/horarios.h"

#include <gtest/gtest.h>

namespace kova::schedule {
namespace {

TAgenda Agenda(const std::string& semana, const std::string& hora) {
  TAgenda a;
  CarregaSemana(a, semana);
  CarregaHora(a, hora);
  return a;
}

platform::DataHora Em(int ano, int mes, int dia, int hora, int minuto, int segundo = 0) {
  platform::DataHora d;
  d.ano = ano, d.mes = mes, d.dia = dia, d.hora = hora, d.minuto = minuto, d.segundo = segundo;
  return d;
}

// 2026-12-14 is a Monday.
TEST(Horarios, ProximoAtravessaDiasMesesEAnos) {
  const struct {
    const char *semana, *hora;
    platform::DataHora agora;
    std::optional<platform::DataHora> proximo;
  } casos[] = {
      {"SEG;QUA;", "08:30;12:00;", Em(2026, 12, 14, 8, 29, 59), Em(2026, 12, 14, 8, 30)},
      // The slot of the current minute has been ticked already.
      {"SEG;QUA;", "08:30;12:00;", Em(2026, 12, 14, 8, 30, 5), Em(2026, 12, 14, 12, 0)},
      {"SEG;QUA;", "08:30;12:00;", Em(2026, 12, 14, 12, 0), Em(2026, 12, 16, 8, 30)},
      {"SEG;", "08:30;", Em(2026, 12, 28, 9, 0), Em(2027, 1, 4, 8, 30)},
      {"DOM;", "00:00;", Em(2026, 2, 28, 23, 59), Em(2026, 3, 1, 0, 0)},
      {"SEG;", "", Em(2026, 12, 14, 8, 0), std::nullopt},
      {"", "08:30;", Em(2026, 12, 14, 8, 0), std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.semana) + " " + c.hora + " " + platform::FormataDataHora(c.agora));
    // 28/12/2026 is a Monday already past 08:30, so the next SEG is 04/01/2027. 28/02/2026 at
    // 23:59 rolls over to Sunday 01/03 at 00:00. With no day or no slot marked there is no next
    // time.
    const auto p = ProximoHorario(Agenda(c.semana, c.hora), c.agora);
    // Presence is asserted first so *c.proximo is only read when both sides have a value.
    ASSERT_EQ(p.has_value(), c.proximo.has_value());
    if (p) {
      EXPECT_EQ(platform::FormataDataHora(*p), platform::FormataDataHora(*c.proximo));
    }
  }
}

TEST(Horarios, PassadosEntreDoisMomentosSemOsDasPontas) {
  const TAgenda a = Agenda("SEG;QUA;", "08:30;12:00;");
  const struct {
    platform::DataHora desde, ate;
    int quantos;
    const char* ultimo;
  } casos[] = {
      {Em(2026, 12, 14, 8, 30), Em(2026, 12, 14, 12, 0), 0, ""},
      {Em(2026, 12, 14, 8, 30), Em(2026, 12, 14, 12, 1), 1, "14/12/2026 12:00"},
      {Em(2026, 12, 13, 20, 0), Em(2026, 12, 17, 7, 0), 4, "16/12/2026 12:00"},
      {Em(2026, 12, 17, 7, 0), Em(2026, 12, 13, 20, 0), 0, ""},
      // A long absence counts back one year at most.
      {Em(2020, 1, 1, 0, 0), Em(2026, 12, 14, 0, 0), 208, "09/12/2026 12:00"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(platform::FormataDataHora(c.desde) + " - " + platform::FormataDataHora(c.ate));
    // From 13/12 20:00 to 17/12 07:00 the count takes both of Monday's and both of Wednesday's
    // slots, 4. 208 is 4 slots a week for 52 weeks, the one-year limit, ending Wednesday 09/12 at
    // 12:00.
    const auto r = HorariosEntre(a, c.desde, c.ate);
    EXPECT_EQ(r.quantos, c.quantos);
    if (c.quantos) {
      EXPECT_EQ(platform::FormataDataHora(r.ultimo), c.ultimo);
    }
  }
}

TEST(Horarios, PeriodoEOMaiorIntervaloDaSemana) {
  const struct {
    const char *semana, *hora;
    long long minutos;
  } casos[] = {
      {"DOM;SEG;TER;QUA;QUI;SEX;SAB;", "03:00;", 24 * 60},
      {"DOM;SEG;TER;QUA;QUI;SEX;SAB;", "03:00;15:00;", 12 * 60},
      {"SEG;", "08:30;", 7 * 24 * 60},
      {"SEG;SEX;", "08:30;", 4 * 24 * 60},  // Friday to Monday is three days, Monday to Friday four
      {"SAB;DOM;", "23:30;", 6 * 24 * 60},
      {"", "", 7 * 24 * 60},
  };
  // A single day and slot leave a whole week. SEG and SEX give the larger of four and three days.
  // SAB and DOM at 23:30 leave six days from Sunday to Saturday. An empty agenda counts as one
  // week.
  for (const auto& c : casos) EXPECT_EQ(PeriodoDaAgenda(Agenda(c.semana, c.hora)), c.minutos) << c.semana << c.hora;
}

TEST(Horarios, CalendarioIdaEVolta) {
  // The minute number round-trips across 01/01/1970, a minute before it, a leap day and 2100,
  // which is not a leap year.
  for (const auto& d : {Em(1970, 1, 1, 0, 0), Em(1969, 12, 31, 23, 59), Em(2024, 2, 29, 13, 45), Em(2100, 3, 1, 0, 30)})
    EXPECT_EQ(platform::FormataDataHora(DataDoMinuto(MinutoDoCalendario(d))), platform::FormataDataHora(d));
  // 21/12/2026 is a Monday, shown as a lower-case "seg" with day, month and time.
  EXPECT_EQ(FormataHorarioCurto(Em(2026, 12, 21, 8, 30)), "seg 21/12 08:30");
}

}  // namespace
}  // namespace kova::schedule

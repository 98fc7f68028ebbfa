/*
 * Tests the schedule diagnostics. ProblemasDaAgenda reads the week and slot values of an INI file
 * and returns one message per reason, in order. AvisoAgenda::Verifica reports those problems to
 * the UI at most once a day, unless the problems change. Kova builds a minimal [COFIG] section
 * with CRLF line ends.
 */
#include "schedule/aviso_agenda.h"

#include <gtest/gtest.h>

#include <optional>

#include "fake_ui.h"
#include "temp_dir.h"

namespace kova::schedule {
namespace {

using testes::FakeUI;
using testes::PastaTemp;

std::string Kova(const std::string& semana, const std::string& hora) {
  return "[COFIG]\r\nDownload_Semana=" + semana + "\r\nDownload_Hora=" + hora + "\r\n";
}

TEST(ProblemasDaAgenda, CadaAgendaQueNuncaRodaDizPorque) {
  struct Caso {
    std::optional<std::string> kova;   // no file without it
    std::vector<std::string> trechos;  // one per problem, in order
  };
  // A slot must equal a half-hour key exactly, so 3:00 and 08:15 are each named, and with no valid
  // slot left the schedule also has no time. Lower case and surrounding blanks in the whole value
  // are accepted.
  const std::vector<Caso> casos = {
      {std::nullopt, {"não existe"}},
      {Kova("SEG;", "3:00;"), {"\"3:00\" de Download_Hora", "Nenhum horário"}},
      {Kova("SEG;", "08:15;"), {"\"08:15\"", "Nenhum horário"}},
      {Kova("", "08:30;"), {"Nenhum dia"}},
      {Kova("SEGUNDA;", "08:30;"), {"\"SEGUNDA\" de Download_Semana", "Nenhum dia"}},
      {Kova("SEG;", ""), {"Nenhum horário"}},
      {"[COFIG]\r\n", {"Nenhum dia", "Nenhum horário"}},
      {Kova("SEG;XYZ", "08:30;3:00"), {"\"XYZ\"", "\"3:00\""}},  // runs, but part is ignored
      {Kova("seg;qua", "08:30;12:00;"), {}},
      {Kova(" SEG ", "08:30"), {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.kova.value_or("(sem KOVA.INI)"));
    PastaTemp pasta;
    if (c.kova) pasta.escreve("KOVA.INI", *c.kova);
    const auto problemas = ProblemasDaAgenda(pasta / "KOVA.INI");
    // The size is asserted first so trechos is only indexed within range. Each message need only
    // contain its fragment.
    ASSERT_EQ(problemas.size(), c.trechos.size()) << ::testing::PrintToString(problemas);
    for (std::size_t i = 0; i < problemas.size(); ++i)
      EXPECT_NE(problemas[i].find(c.trechos[i]), std::string::npos) << problemas[i];
  }
}

TEST(AvisoAgenda, AvisaAoIniciarUmaVezPorDiaEQuandoMuda) {
  PastaTemp pasta;
  const auto kova = pasta / "KOVA.INI";
  pasta.escreve("KOVA.INI", Kova("SEG;", "3:00;"));
  FakeUI ui;
  AvisoAgenda aviso;
  const platform::DataHora dia1{2024, 2, 5, 8, 0, 0}, dia1Depois{2024, 2, 5, 23, 59, 0}, dia2{2024, 2, 6, 0, 0, 0};
  EXPECT_TRUE(aviso.Verifica(ui, kova, dia1));
  // Later the same day with the same problems, nothing is reported. The next day reports again
  // although nothing changed.
  EXPECT_FALSE(aviso.Verifica(ui, kova, dia1Depois));
  EXPECT_TRUE(aviso.Verifica(ui, kova, dia2));
  pasta.escreve("KOVA.INI", Kova("", "03:00;"));  // another fault: said at once
  EXPECT_TRUE(aviso.Verifica(ui, kova, dia2));
  pasta.escreve("KOVA.INI", Kova("SEG;", "03:00;"));
  const auto linhas = ui.historico.size();
  // A valid schedule returns false and adds nothing to the history.
  EXPECT_FALSE(aviso.Verifica(ui, kova, dia2));
  EXPECT_EQ(ui.historico.size(), linhas);
  pasta.escreve("KOVA.INI", Kova("SEG;", "3:00;"));  // broken again the same day
  EXPECT_TRUE(aviso.Verifica(ui, kova, dia2));
  // History entries are checked by position: the second must say the schedule cannot run, and the
  // third must name the bad slot.
  EXPECT_NE(ui.historico[1].find("não pode ser executado"), std::string::npos);
  EXPECT_NE(ui.historico[2].find("\"3:00\""), std::string::npos);
}

}  // namespace
}  // namespace kova::schedule

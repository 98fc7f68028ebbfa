/*
 * Tests TAgenda's fixed keys, TCONFDB loading the schedule from the configuration folder's INI
 * file, and GravaAgenda writing it back. Marcadas lists the marked keys, days from Sunday to
 * Saturday and then slots in time order, so schedules compare as one vector. TCONFDB gets its
 * configuration folder through a callback. Each case uses a fresh temporary folder so no marks
 * carry over.
 */
#include "schedule/confdb.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "temp_dir.h"

namespace kova::schedule {
namespace {

using testes::PastaTemp;

std::vector<std::string> Marcadas(const TAgenda& a) {
  std::vector<std::string> r;
  for (const auto& e : a.Semana)
    if (e.marcada()) r.push_back(e.chave);
  for (const auto& e : a.Hora)
    if (e.marcada()) r.push_back(e.chave);
  return r;
}

// Slots are half hours from index 0, so index 17 is 17 × 30 = 510 minutes, 08:30, and index 47 is
// 23:30. A new agenda has nothing marked.
TEST(TAgenda, ChavesFixasEmOrdem) {
  TAgenda a;
  EXPECT_EQ(a.Semana[0].chave, "DOM");
  EXPECT_EQ(a.Semana[6].chave, "SAB");
  EXPECT_EQ(a.Hora[0].chave, "00:00");
  EXPECT_EQ(a.Hora[17].chave, "08:30");
  EXPECT_EQ(a.Hora[47].chave, "23:30");
  EXPECT_TRUE(Marcadas(a).empty());
}

struct CasoCarga {
  std::string semana, hora;
  std::vector<std::string> esperadas;
};

TEST(TCONFDB, CarregaConfComoEstaNoArquivo) {
  // Results follow key order, not file order, because Marcadas walks the fixed arrays.
  // "SEG;;XYZ;SEG;SAB" gives SEG once, then SAB.
  const std::vector<CasoCarga> casos = {
      {"  seg;qua ", "", {"SEG", "QUA"}},        // whole value trimmed and upper-cased
      {"SEG; QUA", "", {"SEG"}},                 // second token starts with a blank
      {"SEG;;XYZ;SEG;SAB", "", {"SEG", "SAB"}},  // empty, unknown and repeated tokens
      {"", "8:00;", {}},                         // not a key
      {"", "08:00", {"08:00"}},                  // final token needs no ";"
      {"", "08:00;12:30;", {"08:00", "12:30"}},
      {"", "08:00; 09:00", {"08:00"}},  // slot tokens are not trimmed
      {"dom", "23:30;", {"DOM", "23:30"}},
      {" ", "  ", {}},
  };
  for (const auto& c : casos) {
    PastaTemp pasta;
    platform::IniFile ini(pasta / "Kova.ini");  // the file name matches without regard to case
    ini.WriteString("COFIG", "Download_Semana", c.semana);
    ini.WriteString("COFIG", "Download_Hora", c.hora);
    // Building TCONFDB already loads the file, as no carregaConf call precedes AgendaDownload
    // here.
    TCONFDB conf([&] { return pasta.caminho(); });
    EXPECT_EQ(Marcadas(conf.AgendaDownload()), c.esperadas) << c.semana << " | " << c.hora;
  }
}

TEST(TAgenda, TokensDeHorarioNaoSaoAparados) {
  // The INI file trims its values; the parser itself never trims a slot.
  TAgenda a;
  // A leading blank spoils the first token and a trailing blank the last, so nothing is marked.
  // Without the trailing blank, 09:00 matches.
  CarregaHora(a, " 08:00;09:00 ");
  EXPECT_EQ(Marcadas(a), (std::vector<std::string>{}));
  CarregaHora(a, " 08:00;09:00");
  EXPECT_EQ(Marcadas(a), (std::vector<std::string>{"09:00"}));
}

TEST(TCONFDB, CarregaConfReiniciaAgendaEArquivoAusenteDaVazio) {
  PastaTemp pasta;
  TCONFDB conf([&] { return pasta.caminho(); });
  EXPECT_TRUE(Marcadas(conf.AgendaDownload()).empty());
  // carregaConf must clear earlier marks, not only add to them: the 'S' put on Semana[3] (QUA) is
  // gone after reloading with no file.
  conf.AgendaDownload().Semana[3].flag = "S";
  conf.carregaConf();
  EXPECT_TRUE(Marcadas(conf.AgendaDownload()).empty());
}

class GravaAgendaTeste : public ::testing::Test {
 protected:
  PastaTemp config, exe;
  // A fixed APPDATA keeps the result independent of the host's environment.
  platform::AmbienteFixo ambiente{{{"APPDATA", "/home/u/.config"}}};
};

TEST_F(GravaAgendaTeste, GravaEmOrdemERelerDaOMesmo) {
  TCONFDB conf([&] { return config.caminho(); });
  conf.AgendaDownload().Semana[5].flag = "S";
  conf.AgendaDownload().Semana[1].flag = "S";
  conf.AgendaDownload().Hora[25].flag = "S";
  conf.AgendaDownload().Hora[16].flag = "S";
  // Flags are set out of order: Semana[1] SEG, Semana[5] SEX, Hora[16] 08:00 and Hora[25] 12:30.
  // They are written in key order with a ';' after each token.
  GravaAgenda(conf, exe.caminho(), ambiente);

  platform::IniFile ini(config / "KOVA.INI");
  EXPECT_EQ(ini.ReadString("COFIG", "Download_Semana"), "SEG;SEX;");
  EXPECT_EQ(ini.ReadString("COFIG", "Download_Hora"), "08:00;12:30;");
  TCONFDB relida([&] { return config.caminho(); });
  EXPECT_EQ(Marcadas(relida.AgendaDownload()), (std::vector<std::string>{"SEG", "SEX", "08:00", "12:30"}));
}

TEST_F(GravaAgendaTeste, AgendaVaziaGravaDoisValoresVazios) {
  // A week value is written first so a stored empty string can be told from a missing key. The
  // default "x" would come back for a key never written.
  platform::IniFile(config / "KOVA.INI").WriteString("COFIG", "Download_Semana", "SEG;");
  TCONFDB conf([&] { return config.caminho(); });
  conf.AgendaDownload().Limpa();
  GravaAgenda(conf, exe.caminho(), ambiente);
  platform::IniFile ini(config / "KOVA.INI");
  EXPECT_TRUE(ini.ValueExists("COFIG", "Download_Semana"));
  EXPECT_EQ(ini.ReadString("COFIG", "Download_Semana", "x"), "");
  EXPECT_EQ(ini.ReadString("COFIG", "Download_Hora", "x"), "");
}

TEST_F(GravaAgendaTeste, AppDataSoComTerminalServicesS) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"  S  ", "/home/u/.config"}, {"s", ""}, {"N", ""}, {"", ""}};
  for (const auto& [ts, esperado] : casos) {
    platform::IniFile local(exe / "kova.ini");
    local.WriteString("KOVA", "TERMINAL_SERVICES", ts);
    TCONFDB conf([&] { return config.caminho(); });
    GravaAgenda(conf, exe.caminho(), ambiente);
    EXPECT_EQ(local.ReadString("COFIG", "DOWNLOAD_SV_APPDATA", "x"), esperado) << "[" << ts << "]";
    // The schedule goes to the configuration folder's file, not to this one.
    EXPECT_FALSE(local.ValueExists("COFIG", "Download_Semana"));
  }
}

}  // namespace
}  // namespace kova::schedule

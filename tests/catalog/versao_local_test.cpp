/*
 * Tests the helpers that read a local file's version or modification date, strip separators and
 * non-digits from such values, and map a catalog file name to its copy in a local folder. The last
 * test checks which value ValorLocal reports for executables and for other files.
 */
#include "catalog/versao_local.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "pe/gera_pe.h"
#include "temp_dir.h"
#include "versao.h"

using namespace kova::catalog;
using kova::ferramentas::GeraPE;
using kova::ferramentas::VersaoDeTexto;
using kova::testes::PastaTemp;

namespace {

// Sets the file's modification time from local calendar fields. A tm_isdst of -1 lets mktime
// decide on daylight saving, so the time read back in local time shows the same hour and minute.
void DefineData(const std::filesystem::path& arq, int ano, int mes, int dia, int hora, int minuto) {
  std::tm tm{};
  tm.tm_year = ano - 1900, tm.tm_mon = mes - 1, tm.tm_mday = dia, tm.tm_hour = hora, tm.tm_min = minuto;
  tm.tm_isdst = -1;
  std::filesystem::last_write_time(
      arq, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&tm))));
}

}  // namespace

TEST(VersaoLocal, VersaoEDataDoArquivo) {
  PastaTemp t;
  auto exe = t.escreve("kova8.exe", GeraPE(VersaoDeTexto("8.21.14.418")));
  auto txt = t.escreve("leia.txt", "texto");
  EXPECT_EQ(VersaoArquivo(exe.string()), "8.21.14.418");
  // A file that is not an executable, or one that does not exist, reports "0" instead of throwing.
  EXPECT_EQ(VersaoArquivo(txt.string()), "0");
  EXPECT_EQ(VersaoArquivo((t / "falta.exe").string()), "0");
  EXPECT_EQ(VersaoAtualizador(), kova::kVersaoProjeto);

  DefineData(txt, 2024, 1, 31, 17, 45);
  // The spaces around the path are expected to be trimmed, and the date comes back as
  // day/month/year hour:minute.
  EXPECT_EQ(DataArquivo("  " + txt.string() + " "), "31/01/2024 17:45");
  EXPECT_EQ(DataArquivo((t / "falta.txt").string()), "");
}

TEST(VersaoLocal, Filtros) {
  EXPECT_EQ(SoDigitos("1.234,56Kb"), "123456");
  EXPECT_EQ(SoDigitos(""), "");
  EXPECT_EQ(SemSeparadores("8.21.14.418"), "82114418");
  EXPECT_EQ(SemSeparadores("31/01/2024"), "31012024");
  EXPECT_EQ(SemSeparadores("a-b c"), "ab c");
}

TEST(VersaoLocal, CopiaLocalEValorComparado) {
  PastaTemp t;
  t.escreve("KOVA8.EXE", GeraPE(VersaoDeTexto("8.1.0.7")));
  DefineData(t.escreve("ajuda.chm", "x"), 2023, 12, 5, 8, 3);
  const std::string pasta = t.comBarra();

  // A leading "beta" is removed in any case, with or without a following space, and the rest keeps
  // its spelling.
  EXPECT_EQ(NomeLocal("BetaKova8.exe"), "Kova8.exe");
  EXPECT_EQ(NomeLocal("beta kova8.exe"), "kova8.exe");
  EXPECT_EQ(NomeLocal("kova8.exe"), "kova8.exe");
  // The local copy is matched without regard to case (KOVA8.EXE on disk). A name that is only the
  // prefix leaves nothing to look for and gives "".
  EXPECT_EQ(CopiaLocal(pasta, "betakova8.exe"), pasta + "KOVA8.EXE");
  EXPECT_EQ(CopiaLocal(pasta, "beta"), "");

  // The expectations show an executable answered with its version ("0" when missing) and the .chm
  // file with its modification date (kDataAusente when missing).
  EXPECT_EQ(ValorLocal(pasta, "betakova8.exe", 8100007), "8.1.0.7");
  EXPECT_EQ(ValorLocal(pasta, "kova8.exe", 1), "8.1.0.7");
  EXPECT_EQ(ValorLocal(pasta, "falta.exe", 1), "0");
  EXPECT_EQ(ValorLocal(pasta, "ajuda.chm", 0), "05/12/2023 08:03");
  EXPECT_EQ(ValorLocal(pasta, "falta.chm", -1), kDataAusente);
}

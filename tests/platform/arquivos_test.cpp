/*
 * Exercises the platform file helpers against real files in a temporary folder. It covers
 * case-insensitive lookup of one name inside one folder, the existence, size and modification time
 * of a file, the case and whitespace text helpers, and the path of the running executable. Each
 * test makes its own PastaTemp, so no state carries from one test to the next.
 */
#include "platform/arquivos.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "temp_dir.h"

using namespace kova::platform;
using kova::testes::PastaTemp;

TEST(Arquivos, ProcuraSemCaixa) {
  PastaTemp t;
  t.escreve("PACOTES.EXE", "a");
  t.escreve("Kova.ini", "b");
  t.escreve("kova.INI", "c");
  // Both "Kova.ini" and "kova.INI" match a search for "kova.ini" without case, so the next two
  // checks pin down which one wins.
  EXPECT_EQ(ProcuraSemCaixa(t.caminho(), "pacotes.exe"), t / "PACOTES.EXE");
  EXPECT_EQ(ProcuraSemCaixa(t.caminho(), "kova.INI"), t / "kova.INI");  // the exact name first
  // The test fixes Kova.ini as the answer, so the pick must not change from run to run or with the
  // order the folder lists its entries.
  EXPECT_EQ(ProcuraSemCaixa(t.caminho(), "KOVA.INI"), t / "Kova.ini");  // then a stable choice
  EXPECT_FALSE(ProcuraSemCaixa(t.caminho(), "falta.exe"));
  // A folder that does not exist gives an empty result rather than an error.
  EXPECT_FALSE(ProcuraSemCaixa(t / "sem_pasta", "x"));
  t.escreve("dentro/a.txt", "");
  // Only a bare entry name is looked up. A name that is absolute, holds a slash, climbs with "..",
  // or is "." or empty finds nothing, even though "../Kova.ini" and "/etc/passwd" name files that
  // exist.
  for (const char* fora : {"../Kova.ini", "dentro/a.txt", "/etc/passwd", "..", ".", ""})
    EXPECT_FALSE(ProcuraSemCaixa(t / "dentro", fora)) << fora;
  // When no entry matches, the name is joined to the folder unchanged, so the caller still gets a
  // path to create.
  EXPECT_EQ(CaminhoSemCaixa(t.caminho(), "falta.exe"), t / "falta.exe");
}

// Many look-ups in one folder read it once, yet every entry added, removed or
// renamed since is seen, in a folder untouched for a while as in a fresh one.
TEST(Arquivos, ProcuraSemCaixaVeCadaMudancaDaPasta) {
  namespace fs = std::filesystem;
  // Each round runs twice: once with the folder's write time pushed an hour back before every
  // change, and once with it left at now. This covers a change made within the same clock tick as
  // the last read as well as one made long after.
  for (const bool antiga : {true, false}) {
    PastaTemp t;
    t.escreve("A.TXT", "a");
    const auto envelhece = [&] {
      if (antiga) fs::last_write_time(t.caminho(), fs::last_write_time(t.caminho()) - std::chrono::hours(1));
    };
    envelhece();
    EXPECT_FALSE(ProcuraSemCaixa(t.caminho(), "b.txt")) << antiga;
    t.escreve("B.TXT", "b");
    EXPECT_EQ(ProcuraSemCaixa(t.caminho(), "b.txt"), t / "B.TXT") << antiga;
    envelhece();
    // A rename is a removal and an addition in one step, and both must show up.
    fs::rename(t / "A.TXT", t / "C.TXT");
    EXPECT_FALSE(ProcuraSemCaixa(t.caminho(), "a.txt")) << antiga;
    EXPECT_EQ(ProcuraSemCaixa(t.caminho(), "c.txt"), t / "C.TXT") << antiga;
    envelhece();
    fs::remove(t / "B.TXT");
    EXPECT_FALSE(ProcuraSemCaixa(t.caminho(), "b.txt")) << antiga;
  }
}

TEST(Arquivos, DadosDoArquivo) {
  PastaTemp t;
  auto arq = t.escreve("a.txt", "12345");
  EXPECT_TRUE(ArquivoExiste(arq));
  // A folder does not count as an existing file.
  EXPECT_FALSE(ArquivoExiste(t.caminho()));
  EXPECT_FALSE(ArquivoExiste(t / "falta"));
  EXPECT_EQ(TamanhoArquivo(arq), 5u);
  EXPECT_FALSE(TamanhoArquivo(t / "falta"));

  std::tm tm{};
  // tm_year counts from 1900 (2024 gives 124) and tm_mon from zero (0 is January). tm_isdst = -1
  // lets mktime settle daylight saving, so local 17:45 formats back as 17:45.
  tm.tm_year = 2024 - 1900, tm.tm_mon = 0, tm.tm_mday = 31, tm.tm_hour = 17, tm.tm_min = 45, tm.tm_isdst = -1;
  std::filesystem::last_write_time(
      arq, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&tm))));
  auto d = DataModificacao(arq);
  ASSERT_TRUE(d);
  // The format is zero-padded day/month/year and hours:minutes, and the seconds are dropped.
  EXPECT_EQ(FormataDataHora(*d), "31/01/2024 17:45");
  EXPECT_FALSE(DataModificacao(t / "falta"));
}

TEST(Arquivos, Textos) {
  // Only ASCII letters change case; the two-byte UTF-8 "Ç" and "ç" pass through untouched.
  EXPECT_EQ(Minusculas("KOVA8.Exe Ç"), "kova8.exe Ç");
  EXPECT_EQ(Maiusculas("kova8.exe ç"), "KOVA8.EXE ç");
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_TRUE(IguaisSemCaixa("Kova.Ini", "KOVA.INI"));
  EXPECT_FALSE(IguaisSemCaixa("kova.ini", "kova.in"));
}

TEST(Arquivos, ExecutavelAtual) {
  EXPECT_TRUE(ArquivoExiste(ExecutavelAtual()));
  // Appending an empty path adds a trailing separator, so PastaExecutavel must end with "/".
  EXPECT_EQ(PastaExecutavel(), (ExecutavelAtual().parent_path() / "").string());
}

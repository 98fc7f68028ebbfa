#include "platform/arquivos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>

#include "temp_dir.h"

using namespace kova::platform;
using kova::testes::PastaTemp;

TEST(Arquivos, ProcuraSemCaixa) {
  PastaTemp t;
  t.escreve("PACOTES.EXE", "a");
  t.escreve("Kova.ini", "b");
  t.escreve("kova.INI", "c");
  EXPECT_EQ(ProcuraSemCaixa(t.caminho(), "pacotes.exe"), t / "PACOTES.EXE");
  EXPECT_EQ(ProcuraSemCaixa(t.caminho(), "kova.INI"), t / "kova.INI");  // the exact name first
  EXPECT_EQ(ProcuraSemCaixa(t.caminho(), "KOVA.INI"), t / "Kova.ini");  // then a stable choice
  EXPECT_FALSE(ProcuraSemCaixa(t.caminho(), "falta.exe"));
  EXPECT_FALSE(ProcuraSemCaixa(t / "sem_pasta", "x"));
  t.escreve("dentro/a.txt", "");
  for (const char* fora : {"../Kova.ini", "dentro/a.txt", "/etc/passwd", "..", ".", ""})
    EXPECT_FALSE(ProcuraSemCaixa(t / "dentro", fora)) << fora;
  EXPECT_EQ(CaminhoSemCaixa(t.caminho(), "falta.exe"), t / "falta.exe");
}

TEST(Arquivos, DadosDoArquivo) {
  PastaTemp t;
  auto arq = t.escreve("a.txt", "12345");
  EXPECT_TRUE(ArquivoExiste(arq));
  EXPECT_FALSE(ArquivoExiste(t.caminho()));
  EXPECT_FALSE(ArquivoExiste(t / "falta"));
  EXPECT_EQ(TamanhoArquivo(arq), 5u);
  EXPECT_FALSE(TamanhoArquivo(t / "falta"));

  std::tm tm{};
  tm.tm_year = 2024 - 1900, tm.tm_mon = 0, tm.tm_mday = 31, tm.tm_hour = 17, tm.tm_min = 45, tm.tm_isdst = -1;
  utimbuf ut{std::mktime(&tm), std::mktime(&tm)};
  ASSERT_EQ(utime(arq.c_str(), &ut), 0);
  auto d = DataModificacao(arq);
  ASSERT_TRUE(d);
  EXPECT_EQ(FormataDataHora(*d), "31/01/2024 17:45");
  EXPECT_FALSE(DataModificacao(t / "falta"));
}

TEST(Arquivos, Textos) {
  EXPECT_EQ(Minusculas("KOVA8.Exe Ç"), "kova8.exe Ç");
  EXPECT_EQ(Maiusculas("kova8.exe ç"), "KOVA8.EXE ç");
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_TRUE(IguaisSemCaixa("Kova.Ini", "KOVA.INI"));
  EXPECT_FALSE(IguaisSemCaixa("kova.ini", "kova.in"));
}

TEST(Arquivos, ExecutavelAtual) {
  EXPECT_TRUE(ArquivoExiste(ExecutavelAtual()));
  EXPECT_EQ(PastaExecutavel(), ExecutavelAtual().parent_path().string() + "/");
}

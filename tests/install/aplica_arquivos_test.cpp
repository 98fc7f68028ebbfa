#include "install/aplica_arquivos.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace kova::install {
namespace {

using testes::PastaTemp;
namespace fs = std::filesystem;

TEST(AplicaArquivos, NomesSeguros) {
  for (const char* bom : {"modulo.exe", "betakova9.chm", "pt_br.aff", "leia me.txt", "a..b"})
    EXPECT_EQ(NomeSeguro(bom), std::string(bom) != "a..b") << bom;
  for (const char* ruim :
       {"", "  ", "../x.exe", "..", "a/b.exe", "a\\b.exe", "/etc/passwd", "C:x.exe", "c:\\w.exe", "x\n.exe", "x\x7f"})
    EXPECT_FALSE(NomeSeguro(ruim)) << ruim;
}

TEST(AplicaArquivos, NomePlanoDeBeta) {
  EXPECT_EQ(NomePlano(" betamodulo.exe "), "modulo.exe");
  EXPECT_EQ(NomePlano("BETA kova9.chm"), "kova9.chm");
  EXPECT_EQ(NomePlano("modulo.exe"), "modulo.exe");
  EXPECT_TRUE(EhBeta("BetaX"));
  EXPECT_FALSE(EhBeta("bet"));
}

TEST(AplicaArquivos, SeparaELimpaCopias) {
  PastaTemp t;
  const std::string p = t.comBarra();
  t.escreve("novo.exe", "velho");
  t.escreve("falhou.exe", "velho");
  t.escreve("MAIUSC.EXE", "velho");
  for (const char* n : {"novo.exe", "falhou.exe", "maiusc.exe", "ausente.exe"}) SeparaCopia(p, n);
  EXPECT_EQ(PastaTemp::le(t / "novo.exe_old"), "velho");
  EXPECT_EQ(PastaTemp::le(t / "MAIUSC.EXE_old"), "velho");
  EXPECT_FALSE(fs::exists(t / "novo.exe"));
  EXPECT_FALSE(fs::exists(t / "ausente.exe_old"));

  t.escreve("novo.exe", "novo");    // fetched
  t.escreve("maiusc.exe", "novo");  // unpacked under the catalog's case
  for (const char* n : {"novo.exe", "falhou.exe", "maiusc.exe", "ausente.exe"}) LimpaCopias(p, n);
  EXPECT_EQ(PastaTemp::le(t / "novo.exe"), "novo");
  EXPECT_FALSE(fs::exists(t / "novo.exe_old"));
  EXPECT_EQ(PastaTemp::le(t / "falhou.exe"), "velho");  // put back
  EXPECT_FALSE(fs::exists(t / "falhou.exe_old"));
  EXPECT_EQ(PastaTemp::le(t / "maiusc.exe"), "novo");
  EXPECT_FALSE(fs::exists(t / "MAIUSC.EXE_old"));
}

TEST(AplicaArquivos, CopiaAntigaPermaneceERenomeNaoSubstitui) {
  PastaTemp t;
  const std::string p = t.comBarra();
  t.escreve("m.exe", "atual");
  t.escreve("m.exe_old", "de uma corrida interrompida");
  SeparaCopia(p, "m.exe");
  // The rename onto an existing "_old" fails: both files stay.
  EXPECT_EQ(PastaTemp::le(t / "m.exe"), "atual");
  EXPECT_EQ(PastaTemp::le(t / "m.exe_old"), "de uma corrida interrompida");
  LimpaCopias(p, "m.exe");
  EXPECT_EQ(PastaTemp::le(t / "m.exe"), "atual");
  EXPECT_FALSE(fs::exists(t / "m.exe_old"));
  EXPECT_FALSE(RenomeiaSemSubstituir((t / "nada").string(), (t / "outro").string()));
}

TEST(AplicaArquivos, BetaSeparaONomePlano) {
  PastaTemp t;
  const std::string p = t.comBarra();
  t.escreve("modulo.exe", "normal");
  SeparaCopia(p, "betamodulo.exe");
  EXPECT_EQ(PastaTemp::le(t / "modulo.exe_old"), "normal");
  t.escreve("modulo.exe", "beta");
  LimpaCopias(p, "betamodulo.exe");
  EXPECT_EQ(PastaTemp::le(t / "modulo.exe"), "beta");
  EXPECT_FALSE(fs::exists(t / "modulo.exe_old"));
}

TEST(AplicaArquivos, InstaladoresNaOrdem) {
  Instaladores i;
  for (const char* n : {"instalarmodelo.exe", "BETAESQUEMA8.EXE", "motorbd.exe", "pacotes.exe", "outro.exe"})
    i.Anota(n);
  EXPECT_EQ(i.Programas(), (std::vector<std::string>{"PACOTES.exe", "ESQUEMA8.exe", "INSTALARMODELO.exe"}));
  EXPECT_EQ(Instaladores::Parametros(true, false), " /SILENT /NORESTART");
  EXPECT_EQ(Instaladores::Parametros(false, true), " /SILENT /NORESTART");
  EXPECT_EQ(Instaladores::Parametros(false, false), "");
}

}  // namespace
}  // namespace kova::install

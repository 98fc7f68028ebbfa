/*
 * Tests the names the program refuses to overwrite. Each protected name matches in any case and
 * with a trailing space or dot, and an existing folder is never replaced. A subfolder entry is
 * accepted only under the folder named after its own catalog row, and the catalog package may hold
 * nothing but versao.xml.
 */
#include "config/nomes_protegidos.h"

#include <gtest/gtest.h>

#include "platform/arquivos.h"
#include "temp_dir.h"

namespace kova::config {
namespace {

using testes::PastaTemp;
namespace fs = std::filesystem;

// Listed in lower case; the test derives the upper-case, capitalised and trailing space or dot
// forms.
const char* const kProtegidos[] = {"renovador",        "renovador.ini",   "downloadftp.ini", "proxi.txt",
                                   "renovador.estado", "renovador.trava", "kova.ini",        "kova_8",
                                   "esquema",          "tabexe.fdb",      "downloadlog",     ".renovador-parcial",
                                   "versao.zip",       "versao.xml",      "versao.xml_old",  "versao.sig"};

TEST(NomesProtegidos, EmQualquerCaixa) {
  PastaTemp t;
  for (const std::string n : kProtegidos) {
    for (const std::string& v :
         {n, platform::Maiusculas(n), platform::Maiusculas(n.substr(0, 1)) + n.substr(1), n + " ", n + "."}) {
      EXPECT_TRUE(NomeProtegido(v)) << v;
      EXPECT_NE(RecusaNome(t.caminho(), v), "") << v;
      // RecusaEntrada returns a non-empty message for a refused entry and "" for an accepted one.
      EXPECT_NE(RecusaEntrada(t.caminho(), v, "modulo.exe", false), "") << v;
    }
  }
  // The running executable's own file name is protected as well.
  EXPECT_TRUE(NomeProtegido(platform::ExecutavelAtual().filename().string()));
  // Names that only start with or extend a protected name are free.
  for (const char* livre : {"modulo.exe", "renovador.exe_x", "kova.ini.bak", "pacotes.exe"})
    EXPECT_EQ(RecusaNome(t.caminho(), livre), "") << livre;
}

TEST(NomesProtegidos, PastaExistenteNuncaESubstituida) {
  PastaTemp t;
  fs::create_directory(t / "Relatorios");
  EXPECT_NE(RecusaNome(t.caminho(), "relatorios"), "");
  EXPECT_NE(RecusaEntrada(t.caminho(), "RELATORIOS", "x.exe", false), "");
}

TEST(NomesProtegidos, SubpastasSoDaPropriaLinha) {
  PastaTemp t;
  struct Caso {
    const char* entrada;
    const char* linha;
    bool pasta;
    bool aceita;
  };
  // A row's folder is its name without "beta" and extension, so betamodelos.exe owns modelos/. A
  // protected file inside that folder is accepted, but the kova_8 and esquema folders are refused
  // even for rows named after them.
  const Caso casos[] = {
      {"modulo.exe", "modulo.exe", false, true},
      {"modelos/a.rtf", "modelos.exe", false, true},
      {"Modelos/sub/b.rtf", "betamodelos.exe", false, true},
      {"modelos", "modelos.exe", true, true},
      {"modelos/KOVA.INI", "modelos.exe", false, true},  // inside the row's own folder
      {"outra/a.rtf", "modelos.exe", false, false},
      {"KOVA_8/ESQUEMA/TABEXE.FDB", "modulo.exe", false, false},
      {"kova_8/x", "kova_8.exe", false, false},
      {"esquema/versao.xml", "esquema.exe", false, false},
      {"outra", "modelos.exe", true, false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(RecusaEntrada(t.caminho(), c.entrada, c.linha, c.pasta).empty(), c.aceita) << c.entrada;
}

TEST(NomesProtegidos, CatalogoSoTrazOCatalogo) {
  for (const char* bom : {"VERSAO.XML", "versao.xml", "Versao.Xml"}) EXPECT_EQ(RecusaEntradaCatalogo(bom), "") << bom;
  for (const char* ruim : {"TABEXE.FDB", "renovador", "sub/versao.xml", "versao.xml_old", "KOVA.INI"})
    EXPECT_NE(RecusaEntradaCatalogo(ruim), "") << ruim;
}

}  // namespace
}  // namespace kova::config

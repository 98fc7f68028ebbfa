/*
 * Tests how the folder holding KOVA.INI is chosen. When TERMINAL_SERVICES is S, the program
 * folder's KOVA.INI is copied once into a per-user folder under APPDATA and used from there;
 * otherwise, or when that folder cannot be made, the program's folder is used. Instalacao builds a
 * temporary program folder and a fixed environment, and counts how often the exception handler is
 * installed.
 */
#include "config/pasta_configuracao.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "errors/erro.h"
#include "temp_dir.h"

using namespace kova::config;
using kova::platform::AmbienteFixo;
using kova::testes::PastaTemp;
namespace fs = std::filesystem;

namespace {

struct Instalacao {
  PastaTemp t;
  AmbienteFixo amb;
  int tratadores = 0;
  Local local;

  explicit Instalacao(const std::string& kovaIni, const std::string& programa = "Programas/Sistema/Cidade/") {
    // The handler only counts its installs, so tests can see when PastaConfiguracao sets it.
    local = {t.comBarra() + programa, &amb, '/', "renovador", [this] { ++tratadores; }};
    fs::create_directories(local.pastaPrograma);
    if (!kovaIni.empty()) t.escreve(programa + "KOVA.INI", kovaIni);
    // APPDATA is padded with spaces, and every expected path assumes they are trimmed.
    amb.define("APPDATA", " " + t.comBarra() + "appdata ");
  }
  // The expected per-user folder; meio adds the level inserted for the home domain.
  std::string usuario(const std::string& meio = "") const {
    return t.comBarra() + "appdata/Quintara/" + meio + "KOVA_8/";
  }
};

const std::string kTerminalServices = "[KOVA]\r\nTERMINAL_SERVICES= S \r\nAno=2024\r\n";

}  // namespace

TEST(PastaConfiguracao, TerminalServicesCopiaUmaVez) {
  Instalacao i(kTerminalServices);
  EXPECT_EQ(PastaConfiguracao("KOVA.INI", i.local), i.usuario());
  EXPECT_EQ(PastaTemp::le(i.usuario() + "KOVA.INI"), kTerminalServices);

  // Once the user's copy exists, it is not overwritten with the program folder's file.
  i.t.escreve("appdata/Quintara/KOVA_8/KOVA.INI", "[KOVA]\r\nAno=2030\r\n");  // the user's copy is kept
  EXPECT_EQ(PastaConfiguracao("KOVA.INI", i.local), i.usuario());
  EXPECT_EQ(PastaTemp::le(i.usuario() + "KOVA.INI"), "[KOVA]\r\nAno=2030\r\n");
  EXPECT_EQ(ArquivoKovaIni(i.local), fs::path(i.usuario() + "KOVA.INI"));
  // Two PastaConfiguracao calls plus ArquivoKovaIni make three installs.
  EXPECT_EQ(i.tratadores, 3);  // installed on every lookup
}

TEST(PastaConfiguracao, SemTerminalServicesUsaAPastaDoPrograma) {
  // A missing file, a missing key, N and a lower-case s all leave the user copy unused, even
  // though one exists.
  for (const char* ini :
       {"", "[KOVA]\r\nAno=2024\r\n", "[KOVA]\r\nTERMINAL_SERVICES=N\r\n", "[KOVA]\r\nTERMINAL_SERVICES=s\r\n"}) {
    Instalacao i(ini);
    i.t.escreve("appdata/Quintara/KOVA_8/KOVA.INI", "[KOVA]\r\n");
    EXPECT_EQ(PastaConfiguracao("KOVA.INI", i.local), i.local.pastaPrograma) << ini;
  }
}

TEST(PastaConfiguracao, DominioDaCasaInserePastaAcimaDoPrograma) {
  Instalacao i(kTerminalServices, "Programas/Meu Sistema/Cidade/");
  // The domain value is trimmed, and the program's parent folder "Meu Sistema" is inserted with
  // its space turned into an underscore; the other domain below inserts nothing.
  i.amb.define("USERDOMAIN", " dcquintara ");
  EXPECT_EQ(PastaConfiguracao("KOVA.INI", i.local), i.usuario("Meu_Sistema/"));
  EXPECT_TRUE(fs::exists(i.usuario("Meu_Sistema/") + "KOVA.INI"));

  Instalacao outro(kTerminalServices);
  outro.amb.define("USERDOMAIN", "PREFEITURA");
  EXPECT_EQ(PastaConfiguracao("KOVA.INI", outro.local), outro.usuario());
}

TEST(PastaConfiguracao, FalhasVoltamParaAPastaDoPrograma) {
  Instalacao semAppdata(kTerminalServices);
  // An empty environment has no APPDATA, so the program's folder is used.
  semAppdata.amb = AmbienteFixo();
  EXPECT_EQ(PastaConfiguracao("KOVA.INI", semAppdata.local), semAppdata.local.pastaPrograma);

  Instalacao bloqueada(kTerminalServices);
  // "appdata" is a file, so the per-user folder cannot be created and the lookup falls back
  // without throwing.
  bloqueada.t.escreve("appdata", "um arquivo onde devia haver uma pasta");
  EXPECT_EQ(PastaConfiguracao("KOVA.INI", bloqueada.local), bloqueada.local.pastaPrograma);
}

TEST(PastaConfiguracao, NomeSemCaixaEProgramaServidor) {
  Instalacao i("");
  // Only the lower-case kova.ini exists, and it is still found and copied.
  i.t.escreve("Programas/Sistema/Cidade/kova.ini", kTerminalServices);
  EXPECT_EQ(PastaConfiguracao("KOVA.INI", i.local), i.usuario());

  i.local.nomePrograma = "Lumo_Servidor.exe";  // keeps its own exception handler
  i.tratadores = 0;
  PastaConfiguracao("KOVA.INI", i.local);
  EXPECT_EQ(i.tratadores, 0);
}

TEST(PastaConfiguracao, LeVariavelAmbienteECriaPasta) {
  AmbienteFixo amb;
  amb.define("USERDOMAIN", "DOM");
  EXPECT_EQ(LeVariavelAmbiente("USERDOMAIN", amb), "DOM");
  EXPECT_EQ(LeVariavelAmbiente("FALTA", amb), "");

  PastaTemp t;
  // A umask of 0 lets the permissions read back be exactly those CriaPasta sets: 0755 on each
  // level it creates.
  const mode_t umask = ::umask(0);
  CriaPasta(t.comBarra() + "a/b/c/");
  ::umask(umask);
  for (const char* p : {"a", "a/b", "a/b/c"}) EXPECT_EQ(fs::status(t / p).permissions(), fs::perms(0755)) << p;
  t.escreve("f", "");
  // Creating a folder under a regular file throws instead of failing silently.
  EXPECT_THROW(CriaPasta(t.comBarra() + "f/x/"), kova::errors::Erro);
}

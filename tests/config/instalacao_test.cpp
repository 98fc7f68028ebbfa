// The suite's folder and renovador.ini of a program in a suite folder and of
// the packaged programs, with and without --pasta.
#include "config/instalacao.h"

#include <gtest/gtest.h>

#include "errors/erro.h"
#include "temp_dir.h"

namespace kova::config {
namespace {

namespace fs = std::filesystem;
using testes::PastaTemp;

class Instalacao : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(maquina / "usr/lib/kova-renovador");
    fs::create_directories(maquina / "etc/kova-renovador");
    fs::create_directories(suite / "KOVA");
    suite.escreve("KOVA/KOVA.INI", "[KOVA]\r\n");
    pacote = {maquina / "usr/lib/kova-renovador", maquina / "etc/kova-renovador/renovador.ini"};
  }
  std::string Programas() const { return (maquina / "usr/lib/kova-renovador/").string(); }
  std::string Suite() const { return (suite / "KOVA/").string(); }
  void Pasta(const std::string& linha) const {
    maquina.escreve("etc/kova-renovador/renovador.ini", "; comentado\n[INSTALACAO]\n" + linha + "\n");
  }

  PastaTemp maquina, suite;
  LocaisPacote pacote;
};

// A program anywhere but the package's folder behaves as it always has.
TEST_F(Instalacao, NaPastaDaSuiteTudoFicaNaPastaDoPrograma) {
  Pasta("Pasta=/srv/outra");
  for (const std::string& programa : {Suite(), (suite / "sem_kova_ini/").string()}) {
    const Disposicao d = ResolveDisposicao(programa, "", pacote);
    EXPECT_FALSE(d.pacote);
    EXPECT_EQ(d.pastaInstalacao, programa);
    EXPECT_EQ(d.renovadorIni, fs::path(programa) / "renovador.ini");
  }
  suite.escreve("KOVA/Renovador.INI", "");  // the file beside the program, found without regard to case
  EXPECT_EQ(ResolveDisposicao(Suite(), "", pacote).renovadorIni, suite / "KOVA/Renovador.INI");
  // --pasta moves the folder, not the settings.
  const Disposicao d = ResolveDisposicao((suite / "sem_kova_ini/").string(), Suite(), pacote);
  EXPECT_EQ(d.pastaInstalacao, Suite());
  EXPECT_EQ(d.renovadorIni, suite / "sem_kova_ini/renovador.ini");
}

TEST_F(Instalacao, EmPacoteAPastaVemDoEtcOuDaLinhaDeComando) {
  Pasta("  Pasta = " + (suite / "KOVA").string() + "  ");
  Disposicao d = ResolveDisposicao(Programas(), "", pacote);
  EXPECT_TRUE(d.pacote);
  EXPECT_EQ(d.pastaInstalacao, Suite());
  EXPECT_EQ(d.renovadorIni, pacote.renovadorIni);
  fs::create_directories(suite / "outra");
  d = ResolveDisposicao(Programas(), (suite / "outra").string(), pacote);
  EXPECT_EQ(d.pastaInstalacao, (suite / "outra/").string());
  EXPECT_EQ(d.renovadorIni, pacote.renovadorIni);
  // The package's folder through a link is still the package's folder.
  fs::create_directory_symlink(maquina / "usr/lib", maquina / "lib");
  EXPECT_TRUE(ResolveDisposicao((maquina / "lib/kova-renovador/").string(), "", pacote).pacote);
}

// A folder that is missing, relative in the settings or not a folder stops the
// program with the setting named, before anything is read or written elsewhere.
TEST_F(Instalacao, PastaAusenteOuInvalidaERecusada) {
  struct Caso {
    std::string linhaIni, linhaComando, mensagem;
  };
  const std::vector<Caso> casos = {
      {";Pasta=/srv/kova", "", "não foi definida: informe-a em [INSTALACAO] Pasta= em "},
      {"Pasta=", "", "não foi definida"},
      {"Pasta=KOVA", "", "deve ser um caminho absoluto: KOVA"},
      {"Pasta=" + (suite / "falta").string(), "", "não existe ou não é uma pasta: " + (suite / "falta").string()},
      {"Pasta=" + (suite / "KOVA/KOVA.INI").string(), "", "não existe ou não é uma pasta"},
      {"Pasta=" + Suite(), (suite / "falta").string(), "(--pasta) não existe ou não é uma pasta"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.linhaIni + " | " + c.linhaComando);
    Pasta(c.linhaIni);
    try {
      ResolveDisposicao(Programas(), c.linhaComando, pacote);
      ADD_FAILURE() << "aceita";
    } catch (const errors::Erro& e) {
      EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << e.what();
    }
  }
  fs::remove(pacote.renovadorIni);  // no settings file at all
  EXPECT_THROW(ResolveDisposicao(Programas(), "", pacote), errors::Erro);
  EXPECT_THROW(ResolveDisposicao(Suite(), (suite / "falta").string(), pacote), errors::Erro);
}

}  // namespace
}  // namespace kova::config

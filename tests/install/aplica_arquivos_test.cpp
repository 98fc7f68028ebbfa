#include "install/aplica_arquivos.h"

#include <gtest/gtest.h>

#include "install/estado_instalacao.h"
#include "temp_dir.h"
#include "transfer_fakes.h"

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

TEST(AplicaArquivos, NomesQueUmArquivoSubstitui) {
  EXPECT_EQ(NomesDoArquivo(" modulo.exe", "modulo.zip"), (std::vector<std::string>{"modulo.exe", "modulo.zip"}));
  EXPECT_EQ(NomesDoArquivo("betamodulo.exe", "betamodulo.zip"),
            (std::vector<std::string>{"betamodulo.exe", "modulo.exe", "modulo.zip"}));
  EXPECT_EQ(NomesDoArquivo("leiame.txt", "leiame.txt"), std::vector<std::string>{"leiame.txt"});
  EXPECT_EQ(NomesDoArquivo("DADOS.ZIP", "dados.zip"), std::vector<std::string>{"DADOS.ZIP"});
}

// Confirmed, the new files stay and the clean-up drops the copies; otherwise
// the new files go and the copies come back, also for a name that was absent.
TEST(AplicaArquivos, SeparacaoConfirmadaOuDesfeita) {
  for (bool confirma : {true, false}) {
    SCOPED_TRACE(confirma);
    PastaTemp t, programa;
    const std::string p = t.comBarra();
    t.escreve("MODULO.EXE", "velho");
    {
      Separacao s(programa.comBarra(), p, {"modulo.exe", "modulo.zip"});
      EXPECT_EQ(Separados(programa.comBarra()), std::vector<std::string>{p + "MODULO.EXE"});
      EXPECT_EQ(PastaTemp::le(t / "MODULO.EXE_old"), "velho");
      EXPECT_FALSE(fs::exists(t / "MODULO.EXE"));
      t.escreve("modulo.exe", "novo");
      t.escreve("modulo.zip", "arquivo novo");
      if (confirma) s.Confirma();
    }
    if (confirma) {
      for (const char* n : {"modulo.exe", "modulo.zip"}) LimpaCopia(programa.comBarra(), p, n);
      EXPECT_EQ(testes::NomesNaPasta(t.caminho()), (std::vector<std::string>{"modulo.exe", "modulo.zip"}));
    } else {
      EXPECT_EQ(testes::NomesNaPasta(t.caminho()), std::vector<std::string>{"MODULO.EXE"});
      EXPECT_EQ(PastaTemp::le(t / "MODULO.EXE"), "velho");
    }
    EXPECT_TRUE(Separados(programa.comBarra()).empty());
  }
}

TEST(AplicaArquivos, SeparacaoRecusaQuandoACopiaNaoPodeSerFeita) {
  PastaTemp t, programa;
  const std::string p = t.comBarra();
  t.escreve("a.exe", "a atual");
  t.escreve("m.exe", "atual");
  fs::create_directories(t / "m.exe_old");  // the rename cannot take this name
  EXPECT_THROW(Separacao(programa.comBarra(), p, {"a.exe", "m.exe"}), FalhaArquivo);
  EXPECT_TRUE(Separados(programa.comBarra()).empty());
  EXPECT_EQ(PastaTemp::le(t / "a.exe"), "a atual");  // what was set aside came back
  EXPECT_EQ(PastaTemp::le(t / "m.exe"), "atual");
  EXPECT_FALSE(RenomeiaSemSubstituir((t / "nada").string(), (t / "outro").string()));
}

// A killed run left: a fetch in the partial folder, an unpacking's partial
// file, a set-aside module whose file is missing, a set-aside copy of an
// installed one (also under another spelling). Only the copies the run
// recorded are settled: "_old" files of anyone else stay as they are, and a
// file missing beside one is not made from it.
TEST(AplicaArquivos, ReparaSoOQueACorridaInterrompidaSeparou) {
  PastaTemp t, programa;
  t.escreve(std::string(kPastaParcial) + "/modulo.zip", "meio");
  t.escreve("modulo.exe.kova-parcial", "meio");
  t.escreve(".leiame.txt.parcial", "meio");
  t.escreve("a.exe_old", "a velho");
  t.escreve("b.exe", "b novo");
  t.escreve("b.exe_old", "b velho");
  t.escreve("VERSAO.XML", "novo");
  t.escreve("versao.xml_old", "velho");
  t.escreve("outro.txt", "fica");
  t.escreve("KOVA.INI", "atual");
  t.escreve("KOVA.INI_old", "do atualizador dos terminais");
  t.escreve("c.exe_old", "do atualizador dos terminais");
  for (const char* n : {"a.exe", "B.EXE", "versao.xml"}) AnotaSeparado(programa.comBarra(), t.comBarra() + n);
  ReparaSeparados(programa.comBarra());
  LimpaInterrompido(t.comBarra());
  // The previous catalog stays beside the current one, whatever its spelling.
  EXPECT_EQ(testes::NomesNaPasta(t.caminho()),
            (std::vector<std::string>{"KOVA.INI", "KOVA.INI_old", "VERSAO.XML", "a.exe", "b.exe", "c.exe_old",
                                      "outro.txt", "versao.xml_old"}));
  EXPECT_EQ(PastaTemp::le(t / "a.exe"), "a velho");
  EXPECT_EQ(PastaTemp::le(t / "b.exe"), "b novo");
  EXPECT_TRUE(Separados(programa.comBarra()).empty());
}

// Of the partial folder only interrupted transfers stay: regular files under
// a transfer's partial name, never a link nor a folder under that name; at the
// end of a run only those of the files that failed in it. The folder goes when
// nothing is left.
TEST(AplicaArquivos, PastaParcialGuardaSoTransferenciasInterrompidas) {
  PastaTemp t;
  const fs::path parcial = t / kPastaParcial;
  t.escreve(std::string(kPastaParcial) + "/modulo.zip", "inteiro");
  t.escreve(std::string(kPastaParcial) + "/.a.zip.parcial", "meio");
  t.escreve(std::string(kPastaParcial) + "/.b.zip.parcial", "meio");
  t.escreve("fora.txt", "alvo");
  fs::create_symlink(t / "fora.txt", parcial / ".c.zip.parcial");
  fs::create_directories(parcial / ".d.zip.parcial");
  LimpaInterrompido(t.comBarra());
  EXPECT_EQ(testes::NomesNaPasta(parcial), (std::vector<std::string>{".a.zip.parcial", ".b.zip.parcial"}));
  EXPECT_EQ(PastaTemp::le(t / "fora.txt"), "alvo");
  LimpaPastaParcial(t.comBarra(), {"b.zip"});
  EXPECT_EQ(testes::NomesNaPasta(parcial), (std::vector<std::string>{".b.zip.parcial"}));
  LimpaPastaParcial(t.comBarra(), {});
  EXPECT_FALSE(fs::exists(fs::symlink_status(parcial)));
  // A link in the folder's place is removed, not followed.
  fs::create_directories(t / "alvo");
  t.escreve("alvo/.e.zip.parcial", "meio");
  fs::create_symlink(t / "alvo", parcial);
  LimpaInterrompido(t.comBarra());
  EXPECT_FALSE(fs::exists(fs::symlink_status(parcial)));
  EXPECT_TRUE(fs::exists(t / "alvo/.e.zip.parcial"));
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

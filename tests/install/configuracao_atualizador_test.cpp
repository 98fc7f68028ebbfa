/*
 * Tests the updater's configuration in three parts: the download settings in an INI file, the
 * proxy text file, and the choice of program and schema folders. LeDownloadFtp fills a
 * ConfiguracaoDownload with defaults when the file is absent. It throws ErroConversao on a value
 * that is not a valid number or boolean, naming the file, section and key. GravaDownloadFtp writes
 * the settings so that a reread gives an equal struct. LeProxi creates a missing proxi.txt, and
 * GravaProxi rewrites it. PastasDaEscolha picks the folders by the tipo field, using a FontePastas
 * for the program folder, the folders by kind and the shared executable folder.
 */
#include "config/configuracao_atualizador.h"

#include <gtest/gtest.h>

#include "config/renovador.h"
#include "errors/erro.h"
#include "privado.h"
#include "temp_dir.h"

namespace kova::config {
namespace {

using testes::PastaTemp;

TEST(ConfiguracaoAtualizador, PrimeiroInicioSemArquivoDaOsPadroes) {
  PastaTemp t;
  platform::IniFile ini(t / "downloadftp.ini");
  ConfiguracaoDownload c;
  // The two folder arguments become the program and schema folders when the file holds none, as
  // the expected struct shows.
  LeDownloadFtp(ini, c, "/prog/", "/prog/ESQUEMA/");
  // "Local", the accelerator ticked, "Passive" and the installer option not, the first server, no state.
  EXPECT_EQ(c, (ConfiguracaoDownload{0, "/prog/", "/prog/ESQUEMA/", "", false, true, false, 0}));
}

TEST(ConfiguracaoAtualizador, GravaELeDeVolta) {
  PastaTemp t;
  platform::IniFile ini(t / "downloadftp.ini");
  ConfiguracaoDownload c{2, "/outros/exe/", "/outros/esq/", "SP", true, false, true, 1};
  GravaDownloadFtp(ini, c);
  GravaEstado(ini, "SP");
  const std::string texto = PastaTemp::le(t / "downloadftp.ini");
  // Booleans are written as -1 for true and 0 for false, and each line ends in CR LF.
  EXPECT_NE(texto.find("PASSIVE_FTP=-1\r\n"), std::string::npos);
  EXPECT_NE(texto.find("ACELERADOR=0\r\n"), std::string::npos);

  platform::IniFile relido(t / "downloadftp.ini");
  ConfiguracaoDownload l;
  // Empty folder arguments here show that every value of l comes from the file and not from the
  // defaults.
  LeDownloadFtp(relido, l, "", "");
  EXPECT_EQ(l, c);
}

TEST(ConfiguracaoAtualizador, ValoresBooleanosENumerosInvalidos) {
  PastaTemp t;
  // "True" is accepted as a boolean, while "x1" under SERVIDOR_FTP_1 is not an integer, so the
  // read stops there.
  t.escreve("a.ini", "[LOCAL]\r\nPASSIVE_FTP=True\r\nESTADO=MG\r\nSERVIDOR_FTP_1=x1\r\nTIPO=1\r\n");
  ConfiguracaoDownload c;
  EXPECT_THROW(LeDownloadFtp(platform::IniFile(t / "a.ini"), c, "", ""), errors::ErroConversao);
  // What was read before the bad key keeps its value; what follows it does not change.
  EXPECT_TRUE(c.passivo);
  EXPECT_EQ(c.estado, "MG");
  EXPECT_EQ(c.tipo, 0);

  // A word that is not a boolean spelling also throws, the same as a bad number.
  t.escreve("b.ini", "[LOCAL]\r\nPASSIVE_FTP=talvez\r\n");
  EXPECT_THROW(LeDownloadFtp(platform::IniFile(t / "b.ini"), c, "", ""), errors::ErroConversao);
}

// A bad number or boolean names the file, the section and the key, after the
// conversion's own text.
TEST(ConfiguracaoAtualizador, ValorInvalidoNomeiaArquivoSecaoEChave) {
  struct Caso {
    const char* arquivo;
    const char* conteudo;
    const char* texto;
    const char* secaoEChave;
  };
  // The second case writes the section and key in lower case, yet the message names them in upper
  // case, so the key is matched without regard to case.
  const Caso casos[] = {
      {"downloadftp.ini", "[LOCAL]\r\nTIPO=abc\r\n", "'abc' não é um valor inteiro válido",
       "chave TIPO da seção [LOCAL]"},
      {"downloadftp.ini", "[local]\r\nservidor_ftp_1=x1\r\n", "'x1' não é um valor inteiro válido",
       "chave SERVIDOR_FTP_1 da seção [LOCAL]"},
      {"downloadftp.ini", "[LOCAL]\r\nPASSIVE_FTP=talvez\r\n", "'talvez' não é um valor booleano válido",
       "chave PASSIVE_FTP da seção [LOCAL]"},
      {"renovador.ini", "[SERVIDOR2]\r\nFTPPorta=abc\r\n", "'abc' não é um valor inteiro válido",
       "chave FTPPorta da seção [SERVIDOR2]"},
      {"renovador.ini", "[TRANSFERENCIA]\r\nTempoLimiteLeitura=abc\r\n", "'abc' não é um valor inteiro válido",
       "chave TempoLimiteLeitura da seção [TRANSFERENCIA]"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.conteudo);
    PastaTemp t;
    // escreve returns the written path, which the expected message must contain.
    const auto arquivo = t.escreve(caso.arquivo, caso.conteudo);
    try {
      ConfiguracaoDownload c;
      if (std::string(caso.arquivo) == "renovador.ini")
        CarregaRenovador(arquivo);
      else
        LeDownloadFtp(platform::IniFile(arquivo), c, "", "");
      ADD_FAILURE() << "sem erro";
    } catch (const errors::ErroConversao& e) {
      // For example: "'abc' não é um valor inteiro válido (chave TIPO da seção [LOCAL] do arquivo
      // <path>)".
      EXPECT_EQ(std::string(e.what()),
                std::string(caso.texto) + " (" + caso.secaoEChave + " do arquivo " + arquivo.string() + ")");
    }
  }
}

TEST(ConfiguracaoAtualizador, ProxiTxt) {
  PastaTemp t;
  // Missing: created empty.
  auto p = LeProxi(t / "proxi.txt");
  EXPECT_TRUE(std::filesystem::exists(t / "proxi.txt"));
  EXPECT_EQ(p.servidor, "");
  EXPECT_FALSE(p.ftp);

  // The lines hold server, port, user, password and the FTP flag; the spaces around the server are
  // dropped, and the user's single byte \xe1 reads back as "á".
  t.escreve("proxi.txt", " proxy.local \r\n3128\r\nusu\xe1rio\r\nsenha\r\ndownloadftp\r\n");
  p = LeProxi(t / "proxi.txt");
  EXPECT_EQ(p.servidor, "proxy.local");
  EXPECT_EQ(p.porta, "3128");
  EXPECT_EQ(p.usuario, "usuário");
  EXPECT_FALSE(p.ftp);  // only "DOWNLOADFTP" exactly

  p.ftp = true;
  GravaProxi(t / "proxi.txt", p);
  // Writing drops the spaces, writes the user back in the single-byte form, and writes the flag as
  // DOWNLOADFTP, with each line ending in CR LF.
  EXPECT_EQ(PastaTemp::le(t / "proxi.txt"), "proxy.local\r\n3128\r\nusu\xe1rio\r\nsenha\r\nDOWNLOADFTP\r\n");
  EXPECT_TRUE(LeProxi(t / "proxi.txt").ftp);
  // It holds the proxy password: readable by its owner only.
  EXPECT_TRUE(testes::ArquivoPrivado(t / "proxi.txt"));
}

TEST(ConfiguracaoAtualizador, PastasPorEscolha) {
  std::string camexe;
  // camexe is captured by reference, so each case changes what the shared-folder lookup returns
  // without building a new FontePastas.
  FontePastas f{"/prog/", [](const std::string& k) { return "/kind/" + k + "/"; }, [&] { return camexe; }};
  ConfiguracaoDownload c;
  c.caminho = "/o/exe/";
  c.definicao = "/o/esq/";
  struct Caso {
    int tipo;
    std::string camexe, pasta, esquema;
  } casos[] = {
      {0, "", "/prog/", "/kind/TD/"},
      {1, "", "/kind/EXE/", "/kind/TD/"},
      {1, "//srv/kova/", "//srv/kova/", "/kind/TD/"},
      {2, "", "/o/exe/", "/o/esq/"},
  };
  // Worked: tipo 0 gives the program folder and the TD kind; tipo 1 gives camexe when it is set,
  // else the EXE kind; tipo 2 gives the typed folders.
  for (const auto& k : casos) {
    c.tipo = k.tipo;
    camexe = k.camexe;
    const Pastas p = PastasDaEscolha(c, f);
    EXPECT_EQ(p.pasta, k.pasta) << k.tipo;
    EXPECT_EQ(p.CAMINHO_ESQUEMA, k.esquema) << k.tipo;
  }
  // Folders as typed get their final separator; "Outros" without a folder is an error.
  c.tipo = 2;
  c.caminho = "/o/exe";
  c.definicao = "/o/esq";
  EXPECT_EQ(PastasDaEscolha(c, f).pasta, "/o/exe/");
  EXPECT_EQ(PastasDaEscolha(c, f).CAMINHO_ESQUEMA, "/o/esq/");
  c.tipo = 1;
  camexe = "//srv/kova";
  EXPECT_EQ(PastasDaEscolha(c, f).pasta, "//srv/kova/");
  c.tipo = 2;
  // Each typed folder in turn is set to a single space and then restored, so each check has
  // exactly one blank folder.
  for (auto* vazia : {&c.caminho, &c.definicao}) {
    const std::string antes = *vazia;
    *vazia = " ";
    EXPECT_THROW(PastasDaEscolha(c, f), errors::Erro);
    *vazia = antes;
  }
  EXPECT_EQ(ComSeparador("/a/b"), "/a/b/");
  EXPECT_EQ(ComSeparador("/a/b/"), "/a/b/");
}

}  // namespace
}  // namespace kova::config

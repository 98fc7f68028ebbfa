/*
 * Tests connection-string parsing (DivideLocal) and TFDScripts. setParamsConfig derives the
 * server, port, database path, embedded mode and client library from _paramsConfig. execScripts
 * runs a script with or without a wrapping transaction, collecting errors into pErrorScriptExec.
 * setParamsConfig must run after _paramsConfig changes; the later getters read what it derived.
 */
#include "store/fd_scripts.h"

#include <gtest/gtest.h>

#include "store_teste.h"

namespace kova::testes {
namespace {

using store::TFDScripts;

// Forms: host/port:path; host:path with default port 3050; and plain paths. A colon after a single
// drive letter does not mark a host. Surrounding spaces are trimmed.
TEST(DivideLocal, FormasDoLocal) {
  struct Caso {
    const char* local;
    bool comServidor;
    const char *servidor, *porta, *caminho;
  };
  const Caso casos[] = {
      {"srv/3051:C:\\KOVA\\TB\\TABEXE.FDB", true, "srv", "3051", "C:\\KOVA\\TB\\TABEXE.FDB"},
      {"C:\\KOVA\\TB\\TABEXE.FDB", false, "", "", "C:\\KOVA\\TB\\TABEXE.FDB"},
      {"/srv/kova/tb/TABEXE.FDB", false, "", "", "/srv/kova/tb/TABEXE.FDB"},
      {"C:/KOVA/TB/TABEXE.FDB", false, "", "", "C:/KOVA/TB/TABEXE.FDB"},
      {" 10.0.0.5/3050:/dados/TABEXE.FDB ", true, "10.0.0.5", "3050", "/dados/TABEXE.FDB"},
      // host:path without a port: the server's default port
      {"srv:/dados/TABEXE.FDB", true, "srv", "3050", "/dados/TABEXE.FDB"},
      {"srv:C:\\KOVA\\TABEXE.FDB", true, "srv", "3050", "C:\\KOVA\\TABEXE.FDB"},
  };
  for (const Caso& c : casos) {
    auto l = store::DivideLocal(c.local);
    EXPECT_EQ(l.comServidor, c.comServidor) << c.local;
    EXPECT_EQ(l.servidor, c.servidor) << c.local;
    EXPECT_EQ(l.porta, c.porta) << c.local;
    EXPECT_EQ(l.caminho, c.caminho) << c.local;
  }
}

// A plain path gives embedded mode with localhost and 3050. Here a ClientLib given with a folder
// falls back to libfbclient.so.2 in the program folder.
TEST(TFDScripts, PlainPathKeepsDefaultsAndClientLibFallsBack) {
  PastaTemp prog;
  TFDScripts s(prog.comBarra());
  s._paramsConfig.Server_Port_Database = "C:\\KOVA\\TB\\TABEXE.FDB";
  s._paramsConfig.ClientLib = "/usr/lib/outra.so";
  s.setParamsConfig();
  EXPECT_TRUE(s.embutido());
  EXPECT_EQ(s.servidor(), "localhost");
  EXPECT_EQ(s.porta(), "3050");
  EXPECT_EQ(s.pDatabase(), "C:\\KOVA\\TB\\TABEXE.FDB");
  EXPECT_EQ(s.bibliotecaCliente(), prog.comBarra() + "libfbclient.so.2");

  // The library file now exists in the program folder, so the bare name given next resolves there.
  prog.escreve("LIBFBCLIENT.SO.2", "x");
  s._paramsConfig.Server_Port_Database = "srv/3051:/d/TABEXE.FDB";
  s._paramsConfig.ClientLib = "LIBFBCLIENT.SO.2";  // no folder: the program's
  s.setParamsConfig();
  EXPECT_FALSE(s.embutido());
  EXPECT_EQ(s.servidor(), "srv");
  EXPECT_EQ(s.porta(), "3051");
  EXPECT_EQ(s.bibliotecaCliente(), prog.comBarra() + "LIBFBCLIENT.SO.2");
}

class ExecScriptsTeste : public StoreTeste {
 protected:
  TFDScripts scripts() {
    std::filesystem::create_directories(pastaTB());
    TFDScripts s(dir.comBarra());
    s._paramsConfig.Server_Port_Database = banco();
    s._paramsConfig.User_Name = "SYSDBA";
    s._paramsConfig.Password = "x";
    s.setParamsConfig();
    return s;
  }
  void criaBanco(TFDScripts& s) {
    // Arguments: the script, its number (used in "Erro script N"), whether to wrap it in a
    // transaction, and whether to switch the log.
    ASSERT_TRUE(s.execScripts("CREATE DATABASE '" + banco() + "'; CREATE TABLE T (S VARCHAR(40));", 1, false, true));
  }
};

TEST_F(ExecScriptsTeste, LiteraisComExclamacaoEEComercialChegamIntactos) {
  TFDScripts s = scripts();
  criaBanco(s);
  // '!' and '&' inside literals are passed through untouched.
  EXPECT_TRUE(s.execScripts("INSERT INTO T VALUES ('a!b&&c!!d&');", 2, false, true));
  EXPECT_EQ(s.pErrorScriptExec, "");
  auto a = abre();
  EXPECT_EQ(Texto(Linhas(a, "SELECT S FROM T")[0][0]), "a!b&&c!!d&");
}

// The failing X1 insert is reported and does not stop the script. 'um' and 'dois' are kept by the
// COMMIT, while 'tres' after it is not.
TEST_F(ExecScriptsTeste, ComCommitSoOQueFoiConfirmadoFica) {
  TFDScripts s = scripts();
  criaBanco(s);
  // A failed statement is reported and the uncommitted work around it stays for the COMMIT.
  EXPECT_TRUE(
      s.execScripts("INSERT INTO T VALUES ('um'); INSERT INTO X1 VALUES (1); INSERT INTO T VALUES ('dois'); COMMIT; "
                    "INSERT INTO T VALUES ('tres');",
                    2, false, true));
  EXPECT_NE(s.pErrorScriptExec.find("X1"), std::string::npos);
  auto a = abre();
  auto l = Linhas(a, "SELECT S FROM T ORDER BY S");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(Texto(l[0][0]), "dois");
  EXPECT_EQ(Texto(l[1][0]), "um");
}

// Several errors are joined with '\r' in pErrorScriptExec.
TEST_F(ExecScriptsTeste, ErrosColetadosETransacaoDesfeita) {
  TFDScripts s = scripts();
  criaBanco(s);
  // Without a transaction: the errors are collected, the rest runs.
  EXPECT_TRUE(s.execScripts("INSERT INTO X1 VALUES (1); INSERT INTO T VALUES ('ok'); INSERT INTO X2 VALUES (1);", 3,
                            false, true));
  ASSERT_NE(s.pErrorScriptExec.find('\r'), std::string::npos);
  EXPECT_NE(s.pErrorScriptExec.find("X1"), std::string::npos);
  EXPECT_NE(s.pErrorScriptExec.find("X2"), std::string::npos);
  // With one: "Erro script N" and nothing of it stays.
  EXPECT_FALSE(s.execScripts("INSERT INTO T VALUES ('nao'); INSERT INTO X3 VALUES (1);", 7, true, true));
  EXPECT_NE(s.pErrorScriptExec.find("X3"), std::string::npos);
  EXPECT_NE(s.pErrorScriptExec.find("\rErro script 7"), std::string::npos) << s.pErrorScriptExec;
  auto a = abre();
  EXPECT_EQ(Linhas(a, "SELECT S FROM T").size(), 1u);
  // An empty script changes nothing.
  const std::string antes = s.pErrorScriptExec;
  EXPECT_TRUE(s.execScripts("  \r\n ", 8, true, true));
  EXPECT_EQ(s.pErrorScriptExec, antes);
  // The log switch fails on a database without SET_CONTEXTO and the script runs anyway.
  EXPECT_TRUE(s.execScripts("INSERT INTO T VALUES ('sem log');", 9, false, false));
  EXPECT_EQ(Linhas(a, "SELECT S FROM T").size(), 2u);
}

// On a missing database, testCnx(false) returns false while testCnx(true) throws ErroFirebird.
// Once the database exists, testCnx(true) returns true.
TEST_F(ExecScriptsTeste, TestCnxPorResultadoOuErro) {
  TFDScripts s = scripts();
  EXPECT_FALSE(s.testCnx(false));
  EXPECT_THROW(s.testCnx(true), errors::ErroFirebird);
  criaBanco(s);
  EXPECT_TRUE(s.testCnx(true));
}

}  // namespace
}  // namespace kova::testes

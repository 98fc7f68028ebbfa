/*
 * Tests DivideScript, which splits an SQL script into statements, and ExecutorScript, which runs a
 * whole script against Firebird. The split checks are pure text. The executor test runs a script
 * that creates its own database and keeps going after a failing statement.
 */
#include "store/executor_script.h"

#include <gtest/gtest.h>

#include "store_teste.h"

namespace kova::testes {
namespace {

using store::DivideScript;

// ';' splits only outside single and double quotes and comments, and a doubled quote stays inside
// its literal. SET TERM changes the terminator and is kept as a statement of its own. Comments
// stay attached to the statement that follows them. Empty statements and trailing blanks are
// dropped.
TEST(DivideScript, TerminadoresAspasEComentarios) {
  struct Caso {
    const char* script;
    std::vector<std::string> esperado;
  };
  const Caso casos[] = {
      {"SELECT 1 FROM X; SELECT 2 FROM Y;", {"SELECT 1 FROM X", "SELECT 2 FROM Y"}},
      {"INSERT INTO T VALUES ('a;b'); SELECT \"x;y\" FROM T",
       {"INSERT INTO T VALUES ('a;b')", "SELECT \"x;y\" FROM T"}},
      {"SET TERM ^ ; CREATE P AS BEGIN X; Y; END ^ SET TERM ; ^ COMMIT;",
       {"SET TERM ^", "CREATE P AS BEGIN X; Y; END", "SET TERM ;", "COMMIT"}},
      {"-- a; b\nSELECT 1; /* c; d */ SELECT 2;", {"-- a; b\nSELECT 1", "/* c; d */ SELECT 2"}},
      {"INSERT INTO T VALUES ('it''s; ok');  ;  ", {"INSERT INTO T VALUES ('it''s; ok')"}},
  };
  for (const Caso& c : casos) EXPECT_EQ(DivideScript(c.script), c.esperado) << c.script;
}

class ExecutorScriptTeste : public StoreTeste {};

// SET CLIENTLIB records the library, and CREATE DATABASE leaves the executor working in the new
// file. The insert into a missing table is counted and reported once through aoErro, and the last
// insert still runs.
TEST_F(ExecutorScriptTeste, CriaBancoSegueNeleEColetaErrosSemParar) {
  std::filesystem::create_directories(pastaTB());
  store::fb::Conexao conexao;
  store::ExecutorScript runner(conexao, "");
  std::vector<std::string> erros;
  runner.aoErro = [&](const std::string& m) { erros.push_back(m); };
  runner.executa("SET SQL DIALECT 3; SET NAMES UTF8; SET CLIENTLIB '/x/libfbclient.so.2'; CREATE DATABASE '" + banco() +
                 "' USER 'SYSDBA' PASSWORD 'x' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252; "
                 "SET TERM ^ ; CREATE TABLE A (X INTEGER) ^ INSERT INTO NAO_EXISTE VALUES (1) ^ "
                 "INSERT INTO A VALUES (7) ^");
  EXPECT_EQ(runner.erros(), 1);
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_NE(erros[0].find("NAO_EXISTE"), std::string::npos) << erros[0];
  EXPECT_EQ(runner.bibliotecaCliente(), "/x/libfbclient.so.2");
  auto a = abre();
  EXPECT_EQ(Texto(Linhas(a, "SELECT X FROM A")[0][0]), "7");
  EXPECT_EQ(Texto(Linhas(a, "SELECT MON$PAGE_SIZE FROM MON$DATABASE")[0][0]), "8192");
}

}  // namespace
}  // namespace kova::testes

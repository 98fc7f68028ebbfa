/*
 * Round-trip tests of the Firebird layer on a store file in the fixture's TB folder, reached by a
 * plain path with no server. Each test creates the store with cria(), builds tables with Executa,
 * then reads them back with Linhas or with a Comando in its own Transacao.
 */
#include "store/firebird.h"

#include <gtest/gtest.h>

#include "errors/erro.h"
#include "store_teste.h"

namespace kova::testes {
namespace {

using namespace store::fb;
using platform::DataHora;

class FirebirdTeste : public StoreTeste {
 protected:
  // The TB folder must exist before the file can be made there. The store and the connection both
  // use WIN1252, which the accent test relies on.
  Anexo cria() {
    std::filesystem::create_directories(pastaTB());
    ParametrosConexao p;
    p.banco = banco();
    p.usuario = "SYSDBA";
    p.charset = "WIN1252";
    return Anexo::cria(p, {8192, "WIN1252"});
  }
};

TEST_F(FirebirdTeste, ValoresIdaEVoltaComAcentosEmWin1252) {
  Anexo a = cria();
  Executa(a, "CREATE TABLE T (I INTEGER, D DOUBLE PRECISION, S VARCHAR(20), DT DATE, H TIME, TS TIMESTAMP, N INTEGER)");
  DataHora dia{2024, 1, 31}, hora{0, 0, 0, 17, 45, 12, 0}, momento{2024, 2, 29, 23, 59, 58, 0};
  // Data and Hora wrap a DataHora so it binds as DATE or TIME, a bare DataHora binds the
  // TIMESTAMP, and monostate binds NULL for N.
  Executa(a, "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?)",
          {std::int64_t{42}, 1.5, std::string("Atualização"), Data{dia}, Hora{hora}, momento, std::monostate{}});
  // OCTET_LENGTH counts stored bytes: the word has 11 letters, and in UTF-8 it would take 13 bytes
  // because ç and ã need two each.
  auto l = Linhas(a, "SELECT I, D, S, DT, H, TS, N, OCTET_LENGTH(S) FROM T");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(std::get<std::int64_t>(l[0][0]), 42);
  EXPECT_EQ(std::get<double>(l[0][1]), 1.5);
  EXPECT_EQ(std::get<std::string>(l[0][2]), "Atualização");
  EXPECT_EQ(std::get<Data>(l[0][3]).v, dia);
  EXPECT_EQ(std::get<Hora>(l[0][4]).v, hora);
  EXPECT_EQ(std::get<DataHora>(l[0][5]), momento);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(l[0][6]));
  EXPECT_EQ(std::get<std::int64_t>(l[0][7]), 11);  // one byte per letter on disk: WIN1252
}

TEST_F(FirebirdTeste, BlobMaiorQueUmSegmentoVoltaIgual) {
  Anexo a = cria();
  Executa(a, "CREATE TABLE B (X BLOB SUB_TYPE 0)");
  // 3 × 65535 + 17 = 196622 bytes, more than three segments. The i*31+7 pattern runs through every
  // byte value, NUL included.
  std::string dados(3 * 65535 + 17, '\0');
  for (std::size_t i = 0; i < dados.size(); ++i) dados[i] = static_cast<char>(i * 31 + 7);
  {
    Transacao t(a);
    BlobEscrita b(t);
    b.escreve(dados.data(), dados.size());
    IdBlob id = b.fecha();
    Comando c(t, "INSERT INTO B VALUES (?)");
    c.executa({id});
    // The insert commits inside this block so that the second transaction below sees both the row
    // and the blob.
    t.commit();
  }
  Transacao t(a);
  Comando c(t, "SELECT X FROM B");
  c.executa();
  ASSERT_TRUE(c.proxima());
  EXPECT_EQ(LeBlob(t, std::get<IdBlob>(c.valor(0))), dados);
}

TEST_F(FirebirdTeste, ErroDoServidorTrazCodigoEMensagem) {
  Anexo a = cria();
  Executa(a, "CREATE TABLE K (C INTEGER NOT NULL PRIMARY KEY)");
  Executa(a, "INSERT INTO K VALUES (1)");
  try {
    Executa(a, "INSERT INTO K VALUES (1)");
    FAIL() << "chave duplicada aceita";
  } catch (const errors::ErroFirebird& e) {
    EXPECT_EQ(e.codigo(), 335544665);
    EXPECT_NE(std::string(e.what()).find("PRIMARY or UNIQUE KEY"), std::string::npos) << e.what();
  }
  // A missing database file fails on attach with the same error type.
  EXPECT_THROW(Anexo::conecta({pastaTB() + "nao_existe.fdb", "SYSDBA", "", "WIN1252", 3}), errors::ErroFirebird);
}

}  // namespace
}  // namespace kova::testes

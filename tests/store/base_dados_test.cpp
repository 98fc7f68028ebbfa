/*
 * Tests the update store class Tdm against a real Firebird database created in a temporary suite
 * folder. They cover building the database and schema from nothing, the CONFIG parameter that
 * switches the store off, and how salvaNoBancoEXE stores a program (or the zip beside it) as a
 * blob row in ATUALIZACAO. The TdmTeste fixture writes PE files with a version resource, opens a
 * connected Tdm, and reads rows back through a separate attachment. Message boxes and history
 * entries are checked on the fixture's fake ui.
 */
#include "store/base_dados.h"

#include <gtest/gtest.h>

#include "catalog/pacote_dados.h"
#include "pe/gera_pe.h"
#include "store_teste.h"

namespace kova::testes {
namespace {

using store::Tdm;

// Fills every catalog field with fixed values except the file name and the numeric version, so
// each stored column can be compared with a known value. VERSAOSTR here is not what ends up in the
// row: the stored text comes from the file on disk (see MesmaVersao).
catalog::RegistroCatalogo Registro(const std::string& arquivo, double versao) {
  catalog::RegistroCatalogo r;
  r.ARQUIVO = arquivo;
  r.DESCRICAO = "Módulo de Contabilidade";
  r.VERSAO = versao;
  r.VERSAOSTR = "8.0.26.1";
  r.DATA = {2024, 1, 31};
  r.HORA = {0, 0, 0, 17, 45};
  r.TAMANHO = 1234.5;
  r.ESTADO = "XX";
  r.USUARIO = "João";
  r.DATAHORAUPLOAD = {2024, 2, 1, 8, 30};
  return r;
}

class TdmTeste : public StoreTeste {
 protected:
  // A program file with a version resource (and some bytes) in the suite folder.
  std::string programa(const std::string& nome, const char* versao = "8.0.26.1") {
    std::filesystem::create_directories(pastaSuite());
    // The dotted text becomes the file's version resource. Tests call this again with the same
    // name to change the version on disk between saves.
    ferramentas::GravaPE(pastaSuite() + nome, ferramentas::VersaoDeTexto(versao), false, 5000);
    return pastaSuite() + nome;
  }
  // conexaoTabEXE is what adds a missing CONFIG table (see BancoSemConfigGanhaATabelaAoConectar),
  // so tests that touch CONFIG connect first.
  std::unique_ptr<Tdm> conectado() {
    auto dm = std::make_unique<Tdm>(contexto());
    dm->conexaoTabEXE();
    return dm;
  }
  // Column indices used by the tests: 0 CODIGO, 1 ARQUIVO, 2 VERSAO, 3 VERSAOSTR, 4 NOMEARQSALVO,
  // 5 EXTARQSALVO, 6 ARQUIVOSALVO (a blob id). Rows come back in CODIGO order.
  std::vector<std::vector<store::fb::Valor>> linhas() {
    auto a = abre();
    return Linhas(a,
                  "SELECT CODIGO, ARQUIVO, VERSAO, VERSAOSTR, NOMEARQSALVO, EXTARQSALVO, ARQUIVOSALVO FROM ATUALIZACAO "
                  "ORDER BY CODIGO");
  }
  // The value must hold an IdBlob, as the ARQUIVOSALVO column does; std::get throws
  // bad_variant_access on anything else. The blob is read in its own transaction.
  std::string blob(const store::fb::Valor& id) {
    auto a = abre();
    store::fb::Transacao t(a);
    return store::fb::LeBlob(t, std::get<store::fb::IdBlob>(id));
  }
};

// With no database file, Verifica_BDTabEXE creates one: page size 8192, dialect 3, WIN1252. It
// also creates four varchar domains with the WIN_PTBR collation, ATUALIZACAO with its columns in
// this order, and exactly two primary keys. None of this may show a box.
TEST_F(TdmTeste, CriaOBancoDoNadaComOEsquemaCompleto) {
  Tdm dm(contexto());
  EXPECT_TRUE(dm.Verifica_BDTabEXE());
  EXPECT_TRUE(dm.conexaoOK());
  EXPECT_TRUE(ui.caixas.empty());
  auto a = abre();
  auto db = Linhas(a,
                   "SELECT M.MON$PAGE_SIZE, M.MON$SQL_DIALECT, TRIM(D.RDB$CHARACTER_SET_NAME) FROM MON$DATABASE M "
                   "CROSS JOIN RDB$DATABASE D");
  EXPECT_EQ(Texto(db[0][0]), "8192");
  EXPECT_EQ(Texto(db[0][1]), "3");
  EXPECT_EQ(Texto(db[0][2]), "WIN1252");
  auto dominios =
      Linhas(a,
             "SELECT TRIM(F.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH, TRIM(C.RDB$COLLATION_NAME) FROM "
             "RDB$FIELDS F JOIN RDB$COLLATIONS C ON C.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID AND "
             "C.RDB$COLLATION_ID = F.RDB$COLLATION_ID WHERE F.RDB$FIELD_NAME IN ('V20','V50','V200','V255') "
             "ORDER BY F.RDB$CHARACTER_LENGTH");
  // The query orders the domains by length, so index i lines up with V20, V50, V200, V255 in the
  // arrays below.
  ASSERT_EQ(dominios.size(), 4u);
  const char* nomes[] = {"V20", "V50", "V200", "V255"};
  const char* tamanhos[] = {"20", "50", "200", "255"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Texto(dominios[i][0]), nomes[i]);
    EXPECT_EQ(Texto(dominios[i][1]), tamanhos[i]);
    EXPECT_EQ(Texto(dominios[i][2]), "WIN_PTBR");
  }
  auto colunas = Linhas(a,
                        "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'ATUALIZACAO' "
                        "ORDER BY RDB$FIELD_POSITION");
  std::vector<std::string> nomesColunas;
  for (auto& l : colunas) nomesColunas.push_back(Texto(l[0]));
  EXPECT_EQ(nomesColunas, (std::vector<std::string>{"CODIGO", "ARQUIVO", "DESCRICAO", "VERSAO", "VERSAOSTR", "DATA",
                                                    "HORA", "TAMANHO", "ESTADO", "USUARIO", "DATAHORAUPLOAD",
                                                    "ARQUIVOSALVO", "NOMEARQSALVO", "EXTARQSALVO"}));
  auto chaves = Linhas(a,
                       "SELECT TRIM(RDB$CONSTRAINT_NAME), TRIM(RDB$RELATION_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE "
                       "RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY 1");
  // ORDER BY 1 sorts by constraint name, which puts PK_ATUALIZACAO before PK_CONFIG.
  ASSERT_EQ(chaves.size(), 2u);
  EXPECT_EQ(Texto(chaves[0][0]), "PK_ATUALIZACAO");
  EXPECT_EQ(Texto(chaves[1][0]), "PK_CONFIG");
}

// The database already exists but holds only one domain and no CONFIG table; connecting must add
// CONFIG together with its PK_CONFIG key.
TEST_F(TdmTeste, BancoSemConfigGanhaATabelaAoConectar) {
  std::filesystem::create_directories(pastaTB());
  {
    // Created by the suite's account, as the update store always is (its owner may add tables).
    store::fb::ParametrosConexao p{banco(), "QTSKOVA8", "", "WIN1252", 3};
    auto a = store::fb::Anexo::cria(p, {8192, "WIN1252"});
    Executa(a, "CREATE DOMAIN V50 AS VARCHAR(50) CHARACTER SET WIN1252 COLLATE WIN_PTBR");
  }
  auto dm = conectado();
  EXPECT_TRUE(dm->conexaoOK());
  auto a = abre();
  EXPECT_EQ(Linhas(a, "SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'PK_CONFIG'").size(), 1u);
}

// "S" switches the store off: conexaoOK and the save are both false. "N", or no row at all, keeps
// it on.
TEST_F(TdmTeste, ParametroDeCompartilhamentoDesligaOBanco) {
  struct Caso {
    const char* valor;
    bool ok;
  };
  for (const Caso& c : {Caso{"S", false}, Caso{"N", true}, Caso{nullptr, true}}) {
    {
      auto dm = conectado();
      auto a = abre();
      Executa(a, "DELETE FROM CONFIG");
      Executa(a, "DELETE FROM ATUALIZACAO");
      if (c.valor)
        Executa(a, "INSERT INTO CONFIG VALUES ('ATUALIZA_PELO_COMPARTILHAMENTO', ?)", {std::string(c.valor)});
    }
    auto dm = conectado();
    EXPECT_EQ(dm->conexaoOK(), c.ok) << (c.valor ? c.valor : "sem linha");
    programa("kova8.exe");
    EXPECT_EQ(dm->salvaNoBancoEXE(pastaSuite() + "kova8.exe", "kova8.exe", Registro("kova8.exe", 80261)), c.ok);
  }
}

// NOMEARQSALVO holds the name without its extension, and EXTARQSALVO holds the extension with its
// dot.
TEST_F(TdmTeste, GravaOArquivoComSeusDados) {
  const std::string caminho = programa("kova8.exe");
  auto dm = conectado();
  EXPECT_TRUE(dm->salvaNoBancoEXE(caminho, "kova8.exe", Registro("kova8.exe", 80261)));
  EXPECT_TRUE(ui.caixas.empty());
  auto l = linhas();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(Texto(l[0][0]), "1");  // the first row of an empty table
  EXPECT_EQ(Texto(l[0][1]), "kova8.exe");
  EXPECT_EQ(Texto(l[0][2]), "80261");
  EXPECT_EQ(Texto(l[0][3]), "8.0.26.1");
  EXPECT_EQ(Texto(l[0][4]), "kova8");
  EXPECT_EQ(Texto(l[0][5]), ".exe");
  EXPECT_EQ(blob(l[0][6]), PastaTemp::le(caminho));
  auto a = abre();
  auto d = Linhas(a, "SELECT DESCRICAO, DATA, HORA, TAMANHO, ESTADO, USUARIO, DATAHORAUPLOAD FROM ATUALIZACAO");
  EXPECT_EQ(Texto(d[0][0]), "Módulo de Contabilidade");
  // DATA and HORA come back as the Data and Hora wrappers around DataHora, while the
  // DATAHORAUPLOAD timestamp comes back as a plain DataHora.
  EXPECT_EQ(std::get<store::fb::Data>(d[0][1]).v, (platform::DataHora{2024, 1, 31}));
  EXPECT_EQ(std::get<store::fb::Hora>(d[0][2]).v, (platform::DataHora{0, 0, 0, 17, 45}));
  EXPECT_EQ(std::get<double>(d[0][3]), 1234.5);
  EXPECT_EQ(Texto(d[0][4]), "XX");
  EXPECT_EQ(Texto(d[0][5]), "João");
  EXPECT_EQ(std::get<platform::DataHora>(d[0][6]), (platform::DataHora{2024, 2, 1, 8, 30}));
}

// When a zip with the program's stem lies beside it, the zip is stored instead. The row keeps the
// program's version 80261 but records kova8 and .zip, and the blob holds the zip's bytes.
TEST_F(TdmTeste, ZipAoLadoEZipSozinho) {
  const std::string caminho = programa("kova8.exe");
  const auto zip = dir.escreve("kova/kova8.zip", std::string("PK\x03\x04 conteudo do zip"));
  dir.escreve("kova/livro.zip", "PK só o zip");
  auto dm = conectado();
  EXPECT_TRUE(dm->salvaNoBancoEXE(caminho, "kova8.exe", Registro("kova8.exe", 80261)));
  // Only the archive: the absent program's version reads as 0, nothing is written.
  EXPECT_TRUE(dm->salvaNoBancoEXE(pastaSuite() + "livro.exe", "livro.exe", Registro("livro.exe", 1)));
  auto l = linhas();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(Texto(l[0][2]), "80261");
  EXPECT_EQ(Texto(l[0][4]), "kova8");
  EXPECT_EQ(Texto(l[0][5]), ".zip");
  EXPECT_EQ(blob(l[0][6]), PastaTemp::le(zip));
}

TEST_F(TdmTeste, SemArquivoOuSemVersao) {
  dir.escreve("kova/ajuda.chm", "sem recurso de versão");
  auto dm = conectado();
  // With the program missing and no zip beside it, the save returns false.
  EXPECT_FALSE(dm->salvaNoBancoEXE(pastaSuite() + "falta.exe", "falta.exe", Registro("falta.exe", 1)));
  // A file with no version resource, cataloged with version 0, returns true and writes no row.
  EXPECT_TRUE(dm->salvaNoBancoEXE(pastaSuite() + "ajuda.chm", "ajuda.chm", Registro("ajuda.chm", 0)));
  EXPECT_TRUE(linhas().empty());
}

TEST_F(TdmTeste, MesmaVersaoNaoGravaDeNovoEOutraAtualizaALinha) {
  const std::string caminho = programa("kova8.exe");
  auto dm = conectado();
  EXPECT_TRUE(dm->salvaNoBancoEXE(caminho, "kova8.exe", Registro("kova8.exe", 80261)));
  programa("kova8.exe", "8.0.27.0");
  EXPECT_FALSE(dm->salvaNoBancoEXE(caminho, "kova8.exe", Registro("kova8.exe", 80261)));
  EXPECT_EQ(Texto(linhas()[0][3]), "8.0.26.1");
  EXPECT_TRUE(dm->salvaNoBancoEXE(caminho, "kova8.exe", Registro("kova8.exe", 80270)));
  auto l = linhas();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(Texto(l[0][0]), "1");
  EXPECT_EQ(Texto(l[0][3]), "8.0.27.0");
  EXPECT_EQ(blob(l[0][6]), PastaTemp::le(caminho));
}

TEST_F(TdmTeste, DuplicadosOuVersaoNulaEsvaziamATabela) {
  for (const char* sujeira : {"INSERT INTO ATUALIZACAO (CODIGO, ARQUIVO, VERSAO) VALUES (10, 'x.exe', '5')",
                              "INSERT INTO ATUALIZACAO (CODIGO, ARQUIVO, VERSAO) VALUES (11, 'y.exe', NULL)",
                              "INSERT INTO ATUALIZACAO (CODIGO, ARQUIVO, VERSAO) VALUES (12, 'z.exe', '0')"}) {
    auto dm = conectado();
    auto a = abre();
    Executa(a, "DELETE FROM ATUALIZACAO");
    Executa(a, "INSERT INTO ATUALIZACAO (CODIGO, ARQUIVO, VERSAO) VALUES (9, 'x.exe', '5')");
    Executa(a, sujeira);
    EXPECT_TRUE(dm->salvaNoBancoEXE(programa("kova8.exe"), "kova8.exe", Registro("kova8.exe", 80261)));
    auto l = linhas();
    ASSERT_EQ(l.size(), 1u) << sujeira;
    EXPECT_EQ(Texto(l[0][1]), "kova8.exe");
    EXPECT_EQ(Texto(l[0][0]), "1");
  }
}

TEST_F(TdmTeste, NomeComAspasESublinhado) {
  auto dm = conectado();
  // The quote in the name reaches the ARQUIVO column unchanged.
  EXPECT_TRUE(dm->salvaNoBancoEXE(programa("d'agua_x.exe"), "d'agua_x.exe", Registro("d'agua_x.exe", 80261)));
  EXPECT_EQ(Texto(linhas()[0][1]), "d'agua_x.exe");
  // The look-up keeps LIKE: "_" matches any one letter, so the row of
  // axb.exe already holds this version for a_b.exe.
  EXPECT_TRUE(dm->salvaNoBancoEXE(programa("axb.exe"), "axb.exe", Registro("axb.exe", 80261)));
  EXPECT_FALSE(dm->salvaNoBancoEXE(programa("a_b.exe"), "a_b.exe", Registro("a_b.exe", 80261)));
  EXPECT_EQ(linhas().size(), 2u);
}

// VERSAO is inserted as text here. A value that does not convert to a number makes salvaNoBancoEXE
// throw ErroConversao instead of returning false.
TEST_F(TdmTeste, VersaoDaLinhaQueNaoENumeroSobeComoErroDeConversao) {
  auto dm = conectado();
  auto a = abre();
  Executa(a, "INSERT INTO ATUALIZACAO (CODIGO, ARQUIVO, VERSAO) VALUES (1, 'kova8.exe', '8.0')");
  EXPECT_THROW(dm->salvaNoBancoEXE(programa("kova8.exe"), "kova8.exe", Registro("kova8.exe", 80261)),
               errors::ErroConversao);
}

// A refusal by the server still returns true but sets falhaGravacao. It shows two boxes: the
// dataset error handler's fallback box ("Ocorreram Problemas...") and then an ownerless warning.
// No row is left behind.
TEST_F(TdmTeste, ErroDoServidorAoGravarMostraCaixasESegue) {
  auto dm = conectado();
  // USUARIO longer than its 200 letters: the server refuses the row.
  auto r = Registro("kova8.exe", 80261);
  r.USUARIO = std::string(300, 'u');
  EXPECT_TRUE(dm->salvaNoBancoEXE(programa("kova8.exe"), "kova8.exe", r));
  EXPECT_NE(dm->falhaGravacao(), "");
  ASSERT_EQ(ui.caixas.size(), 2u);
  EXPECT_EQ(ui.caixas[0].texto.rfind("Ocorreram Problemas...\r", 0), 0u) << ui.caixas[0].texto;
  EXPECT_EQ(ui.caixas[1].texto, "Operação Cancelada!");
  EXPECT_EQ(ui.caixas[1].titulo, "Atenção");
  EXPECT_TRUE(ui.caixas[1].semDono);
  EXPECT_TRUE(linhas().empty());
}

// A failure on the client side shows one "Erro:" box that ends with the cancel notice, instead of
// the two boxes of a server refusal.
TEST_F(TdmTeste, ErroForaDoServidorCancelaSoAqueleArquivo) {
  auto dm = conectado();
  // A user name too long for any statement parameter fails before the server sees it.
  auto r = Registro("kova8.exe", 80261);
  r.USUARIO = std::string(40000, 'u');
  EXPECT_TRUE(dm->salvaNoBancoEXE(programa("kova8.exe"), "kova8.exe", r));
  EXPECT_NE(dm->falhaGravacao(), "");
  ASSERT_EQ(ui.caixas.size(), 1u);
  EXPECT_EQ(ui.caixas[0].texto.rfind("Erro:", 0), 0u) << ui.caixas[0].texto;
  EXPECT_NE(ui.caixas[0].texto.find("\r\rOperação Cancelada!"), std::string::npos);
  EXPECT_TRUE(linhas().empty());
  // The next file is stored; a catalog row without a time or size leaves HORA and TAMANHO empty.
  const auto semHora = catalog::LePacoteTexto(
      "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS/></METADATA><ROWDATA>"
      "<ROW ARQUIVO=\"kova9.exe\" VERSAO=\"80261\" DATA=\"20240131\"/></ROWDATA></DATAPACKET>",
      "versao.xml");
  ASSERT_EQ(semHora.size(), 1u);
  EXPECT_TRUE(dm->salvaNoBancoEXE(programa("kova9.exe"), "kova9.exe", semHora[0]));
  EXPECT_EQ(dm->falhaGravacao(), "");
  EXPECT_EQ(ui.caixas.size(), 1u);
  auto a = abre();
  auto l = Linhas(a, "SELECT ARQUIVO, HORA, TAMANHO FROM ATUALIZACAO");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(Texto(l[0][0]), "kova9.exe");
  // monostate is how a NULL column reads back.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(l[0][1]));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(l[0][2]));
}

// Trace: 253 'd' bytes, then "çã" (4 bytes) at positions 253-256, give 255 characters in 257
// bytes. The cut keeps exactly that prefix, so it counts letters rather than bytes. The cut is
// logged to the history, not shown as a box.
TEST_F(TdmTeste, DescricaoMaiorQueAColunaECortada) {
  auto dm = conectado();
  auto r = Registro("kova8.exe", 80261);
  r.DESCRICAO = std::string(300, 'd') + "ção" + std::string(40000, 'd');
  r.DESCRICAO.replace(253, 2, "çã");  // a cut between two bytes of a letter would not be text
  EXPECT_TRUE(dm->salvaNoBancoEXE(programa("kova8.exe"), "kova8.exe", r));
  EXPECT_EQ(dm->falhaGravacao(), "");
  EXPECT_TRUE(ui.caixas.empty());
  ASSERT_EQ(ui.historico.size(), 1u);
  EXPECT_EQ(ui.historico[0],
            "A descrição de kova8.exe no catálogo passa de 255 caracteres e foi cortada no banco de atualizações.");
  auto a = abre();
  EXPECT_EQ(Texto(Linhas(a, "SELECT DESCRICAO FROM ATUALIZACAO")[0][0]), r.DESCRICAO.substr(0, 257));
  // "aéb" cut to 2 letters is "aé", which is 3 bytes.
  EXPECT_EQ(store::CortaTexto("aéb", 2), "aé");
}

// A padded lowercase domain and a domain with a suffix leave no database, whatever the second
// argument. The exact domain with that argument, or any other domain, lets Verifica_BDTabEXE
// create it.
TEST_F(TdmTeste, DominioDoFabricanteNaoCriaSalvoComMosken) {
  struct Caso {
    const char* dominio;
    const char* argumento;
    bool cria;
  };
  for (const Caso& c : {Caso{" quintara ", "", false}, Caso{"QUINTARALOCAL", "x", false},
                        Caso{"QUINTARA", "mosken", true}, Caso{"PREFEITURA", "", true}}) {
    // Each case starts without a database file, so the file's existence after the call shows
    // whether this case created it.
    std::filesystem::remove(banco());
    ambiente.define("USERDOMAIN", c.dominio);
    auto ctx = contexto();
    ctx.segundoArgumento = c.argumento;
    Tdm dm(ctx);
    EXPECT_EQ(dm.Verifica_BDTabEXE(), c.cria) << c.dominio;
    EXPECT_EQ(std::filesystem::exists(banco()), c.cria) << c.dominio;
  }
}

}  // namespace
}  // namespace kova::testes

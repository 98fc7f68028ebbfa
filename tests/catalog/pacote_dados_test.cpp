/*
 * Tests reading and writing the catalog packet: an XML DATAPACKET whose METADATA declares the
 * fields and whose ROWDATA holds one ROW for each RegistroCatalogo, with fields as attributes.
 * LePacoteTexto parses bytes under a name used in messages, LePacote reads a file, and
 * EscrevePacote writes one. The tests cover field formats, encodings, errors that name the file,
 * bad rows collected into a list instead of thrown, and that reading in slices or blocks gives the
 * same result as the whole tree.
 */
#include "catalog/pacote_dados.h"

#include <gtest/gtest.h>

#include "errors/erro.h"
#include "temp_dir.h"

namespace kova::catalog {
namespace {

using platform::DataHora;

// Wraps the ROW elements in a fixed METADATA that declares every field except SHA256, after the
// given XML declaration.
std::string Pacote(const std::string& declaracao, const std::string& linhas) {
  return declaracao +
         "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"ARQUIVO\" fieldtype=\"string\" WIDTH=\"60\"/>"
         "<FIELD attrname=\"DESCRICAO\" fieldtype=\"string\" WIDTH=\"80\"/>"
         "<FIELD attrname=\"VERSAO\" fieldtype=\"r8\"/>"
         "<FIELD attrname=\"VERSAOSTR\" fieldtype=\"string\" WIDTH=\"30\"/>"
         "<FIELD attrname=\"DATA\" fieldtype=\"date\"/><FIELD attrname=\"HORA\" fieldtype=\"time\"/>"
         "<FIELD attrname=\"TAMANHO\" fieldtype=\"r8\"/><FIELD attrname=\"ESTADO\" fieldtype=\"string\" WIDTH=\"2\"/>"
         "<FIELD attrname=\"USUARIO\" fieldtype=\"string\" WIDTH=\"60\"/>"
         "<FIELD attrname=\"DATAHORAUPLOAD\" fieldtype=\"dateTime\"/>"
         "<FIELD attrname=\"OBS\" fieldtype=\"string\" WIDTH=\"10\"/>"
         "</FIELDS><PARAMS CHANGE_LOG=\"1 0 4\"/></METADATA><ROWDATA>" +
         linhas + "</ROWDATA></DATAPACKET>";
}

TEST(PacoteDados, LeCamposEToleraOQueOsPacotesTrazem) {
  // The formats read here: DATA is yyyymmdd, HORA is hh:mm followed by seconds and milliseconds in
  // five digits, and DATAHORAUPLOAD is yyyymmddThh:mm with the same tail (07123 gives 7 s and 123
  // ms). RowState and OBS are tolerated.
  auto regs = LePacoteTexto(
      Pacote("<?xml version=\"1.0\" standalone=\"yes\"?>",
             "<ROW RowState=\"4\" ARQUIVO=\"kova8.exe\" DESCRICAO=\"Contabilidade\" VERSAO=\"82114418\" "
             "VERSAOSTR=\"8.21.14.418\" DATA=\"20240131\" HORA=\"17:45:00000\" TAMANHO=\"1234.56\" ESTADO=\"XX\" "
             "USUARIO=\"maria\" DATAHORAUPLOAD=\"20240201T08:05:07123\" OBS=\"x\"/>"
             "<ROW ARQUIVO=\"ajuda.chm\" DATAHORAUPLOAD=\"0\"/>"
             "<ROW ARQUIVO=\"a.dll\" DATAHORAUPLOAD=\"\" VERSAO=\"\" SHA256=\"AB12\"/>"),
      "versao.xml");
  ASSERT_EQ(regs.size(), 3u);
  const auto& r = regs[0];
  EXPECT_EQ(r.ARQUIVO, "kova8.exe");
  EXPECT_EQ(r.VERSAO, 82114418);
  EXPECT_EQ(r.VERSAOSTR, "8.21.14.418");
  EXPECT_EQ(r.DATA, (DataHora{2024, 1, 31}));
  EXPECT_EQ(r.HORA, (DataHora{0, 0, 0, 17, 45}));
  EXPECT_DOUBLE_EQ(r.TAMANHO.value_or(0), 1234.56);
  EXPECT_EQ(r.USUARIO, "maria");
  EXPECT_EQ(r.DATAHORAUPLOAD, (DataHora{2024, 2, 1, 8, 5, 7, 123}));
  EXPECT_EQ(r.SHA256, "");  // a packet without the field
  // SHA256 is read even though METADATA does not declare it, and it comes out lower case (AB12
  // gives ab12).
  EXPECT_EQ(regs[2].SHA256, "ab12");
  // Rows 2 and 3 cover a missing date, "0" and an empty string, which all read as empty. An empty
  // VERSAO reads as 0.
  for (std::size_t i = 1; i < 3; ++i) {  // missing attributes, 0 and empty dates: empty values
    EXPECT_TRUE(regs[i].DATAHORAUPLOAD.vazia());
    EXPECT_TRUE(regs[i].DATA.vazia());
    EXPECT_EQ(regs[i].VERSAO, 0);
    EXPECT_EQ(regs[i].DESCRICAO, "");
  }
}

// With standalone only, with an explicit windows-1252 declaration, or with no declaration, the
// same non-UTF-8 bytes give the same UTF-8 text.
TEST(PacoteDados, AcentosEmWindows1252ComESemDeclaracao) {
  const std::string linha =
      "<ROW ARQUIVO=\"a.exe\" DESCRICAO=\"Contabilidade P\xFA"
      "blica\" USUARIO=\"Or\xE7"
      "amento \x80\"/>";
  for (const std::string decl :
       {"<?xml version=\"1.0\" standalone=\"yes\"?>", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>", ""}) {
    auto regs = LePacoteTexto(Pacote(decl, linha), "versao.xml");
    ASSERT_EQ(regs.size(), 1u) << decl;
    EXPECT_EQ(regs[0].DESCRICAO, "Contabilidade Pública") << decl;
    EXPECT_EQ(regs[0].USUARIO, "Orçamento €") << decl;
  }
}

// Once the bytes are also valid UTF-8, the declaration decides how they are read. windows-1252
// forces the single-byte reading, while UTF-8, no declaration or a BOM read them as UTF-8.
TEST(PacoteDados, DeclaracaoDecideQuandoOsBytesTambemSaoUtf8) {
  // "Ã§" in Windows-1252 is the same two bytes as "ç" in UTF-8.
  const std::string linha = "<ROW ARQUIVO=\"a.exe\" DESCRICAO=\"\xC3\xA7\"/>";
  EXPECT_EQ(LePacoteTexto(Pacote("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", linha), "v")[0].DESCRICAO, "Ã§");
  EXPECT_EQ(LePacoteTexto(Pacote("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", linha), "v")[0].DESCRICAO, "ç");
  EXPECT_EQ(LePacoteTexto(Pacote("", linha), "v")[0].DESCRICAO, "ç");
  EXPECT_EQ(LePacoteTexto(Pacote("\xEF\xBB\xBF<?xml version=\"1.0\"?>", linha), "v")[0].DESCRICAO, "ç");  // BOM
}

// Round trip: XML-special characters, CR LF, non-Latin text, milliseconds, a leap day and a
// 64-character hash must all survive writing and reading back.
TEST(PacoteDados, EscreveELeDeVolta) {
  RegistroCatalogo a;
  a.ARQUIVO = "kova8.exe";
  a.DESCRICAO = "Orçamento & \"Aspas\" <tag> 'x' € 日本\r\nlinha";
  a.VERSAO = 82114418;
  a.VERSAOSTR = "8.21.14.418";
  a.DATA = {2024, 1, 31};
  a.HORA = {0, 0, 0, 17, 45, 3, 0};
  a.TAMANHO = 1234.5678;
  a.ESTADO = "SP";
  a.USUARIO = "joão";
  a.DATAHORAUPLOAD = {2024, 2, 29, 23, 59, 59, 999};
  a.SHA256 = std::string(64, 'e');
  // The all-default row must read back equal, so empty dates, a missing size and zeros are written
  // in a form that reads back as the same values.
  RegistroCatalogo b;  // nulls and zeros, no hash
  b.ARQUIVO = "ajuda.chm";
  testes::PastaTemp pasta;
  EscrevePacote(pasta / "versao.xml", {a, b});
  auto lidos = LePacote(pasta / "versao.xml");
  ASSERT_EQ(lidos.size(), 2u);
  EXPECT_EQ(lidos[0], a);
  EXPECT_EQ(lidos[1], b);
}

// An empty trecho means the content must parse without error.
struct CasoErro {
  std::string conteudo;
  bool conversao;  // ErroConversao, else Erro
  std::string trecho;
};

TEST(PacoteDados, ArquivosInvalidosDaoErroComONome) {
  // Broken or empty XML and a missing ROWDATA raise a plain Erro. A bad field value raises
  // ErroConversao naming the field and, for later rows, the 1-based record number (registro 2 is
  // the second ROW). Out-of-range numbers and a character reference beyond U+10FFFF also fail,
  // while &#231; and an upload time without seconds parse.
  const std::vector<CasoErro> casos = {
      {"<DATAPACKET><ROWDATA><ROW ARQUIVO=\"a\"", false, "não é um XML válido"},
      {"", false, "não é um XML válido"},
      {"<DATAPACKET Version=\"2.0\"><METADATA/></DATAPACKET>", false, "ROWDATA"},
      {"<OUTRO><ROWDATA/></OUTRO>", false, "ROWDATA"},
      {Pacote("", "<ROW ARQUIVO=\"a\" DATA=\"2024-13-45\"/>"), true, "campo DATA: \"2024-13-45\""},
      {Pacote("", "<ROW ARQUIVO=\"a\" DATA=\"20241345\"/>"), true, "campo DATA"},
      {Pacote("", "<ROW ARQUIVO=\"a\"/><ROW ARQUIVO=\"b\" TAMANHO=\"abc\"/>"), true, "registro 2, campo TAMANHO"},
      {Pacote("", "<ROW VERSAO=\"1.5x\"/>"), true, "campo VERSAO"},
      {Pacote("", "<ROW VERSAO=\"nan\"/>"), true, "campo VERSAO"},
      {Pacote("", "<ROW HORA=\"25:00:00000\"/>"), true, "campo HORA"},
      {Pacote("", "<ROW TAMANHO=\"1e17\"/>"), true, "campo TAMANHO: \"1e17\""},
      {Pacote("", "<ROW TAMANHO=\"-1\"/>"), true, "campo TAMANHO"},
      {Pacote("", "<ROW VERSAO=\"1e300\"/>"), true, "campo VERSAO"},
      {Pacote("", "<ROW DESCRICAO=\"Or&#23155555;amento\"/>"), true, "campo DESCRICAO"},  // beyond U+10FFFF
      {Pacote("", "<ROW DESCRICAO=\"Or&#231;amento\"/>"), false, ""},
      {Pacote("", "<ROW DATAHORAUPLOAD=\"20240131T17:45\"/>"), false, ""},  // valid: seconds optional
  };
  testes::PastaTemp pasta;
  const auto arq = pasta / "VERSAO.XML";
  for (const auto& c : casos) {
    pasta.escreve("VERSAO.XML", c.conteudo);
    if (c.trecho.empty()) {
      EXPECT_NO_THROW(LePacote(arq)) << c.conteudo;
      continue;
    }
    // Whichever error type arrives, its message must contain both the expected fragment and the
    // file's path.
    try {
      LePacote(arq);
      ADD_FAILURE() << "sem erro: " << c.conteudo;
    } catch (const errors::ErroConversao& e) {
      EXPECT_TRUE(c.conversao) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(arq.string()), std::string::npos) << e.what();
    } catch (const errors::Erro& e) {
      EXPECT_FALSE(c.conversao) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(arq.string()), std::string::npos) << e.what();
    }
  }
  // A file that does not exist is also an Erro.
  EXPECT_THROW(LePacote(pasta / "nao-existe.xml"), errors::Erro);
}

// Only a regular file within the bound is read: a larger one, a folder or a link
// in its place is an error naming it.
TEST(PacoteDados, SoArquivoRegularDentroDoLimite) {
  testes::PastaTemp pasta;
  pasta.escreve("grande.xml", "");
  // resize_file makes the file one byte over kTamanhoMaximoPacote without writing its content. It
  // must be refused on size alone.
  std::filesystem::resize_file(pasta / "grande.xml", kTamanhoMaximoPacote + 1);  // sparse
  std::filesystem::create_directory(pasta / "pasta.xml");
  pasta.escreve("certo.xml", Pacote("", "<ROW ARQUIVO=\"a\"/>"));
  // The link points at a valid packet, yet reading through it fails on open with a message
  // containing "abrir".
  std::filesystem::create_symlink(pasta / "certo.xml", pasta / "elo.xml");
  const std::pair<const char*, const char*> casos[] = {
      {"grande.xml", "excede o tamanho aceito"}, {"pasta.xml", "não é um arquivo comum"}, {"elo.xml", "abrir"}};
  for (const auto& [nome, trecho] : casos) {
    try {
      LePacote(pasta / nome);
      ADD_FAILURE() << "sem erro: " << nome;
    } catch (const errors::Erro& e) {
      const std::string texto = e.what();
      EXPECT_NE(texto.find((pasta / nome).string()), std::string::npos) << texto;
      EXPECT_NE(texto.find(trecho), std::string::npos) << texto;
    }
  }
  EXPECT_EQ(LePacote(pasta / "certo.xml").size(), 1u);
}

// With a list for them, rows with a bad number are skipped and named; the rest is read.
TEST(PacoteDados, LinhasForaDaFaixaSaoPuladas) {
  // Passing a list turns bad-value rows into entries instead of an exception. Record numbers count
  // every ROW, so rows 1 and 3 are named, and b, whose TAMANHO of 1000000000 is in range, is kept.
  std::vector<std::string> recusas;
  const auto lidos =
      LePacoteTexto(Pacote("",
                           "<ROW ARQUIVO=\"a\" TAMANHO=\"1e17\"/><ROW ARQUIVO=\"b\" TAMANHO=\"1000000000\"/>"
                           "<ROW ARQUIVO=\"c\" VERSAO=\"x\"/>"),
                    "v.xml", &recusas);
  ASSERT_EQ(lidos.size(), 1u);
  EXPECT_EQ(lidos[0].ARQUIVO, "b");
  ASSERT_EQ(recusas.size(), 2u);
  EXPECT_NE(recusas[0].find("registro 1, campo TAMANHO: \"1e17\""), std::string::npos) << recusas[0];
  EXPECT_NE(recusas[1].find("registro 3, campo VERSAO"), std::string::npos) << recusas[1];
}

// What a read gives: the rows and the rows skipped, or the error.
struct Leitura {
  // Equality is field by field (defaulted), so rows, skipped rows and error text must all match
  // for two reads to compare equal.
  std::vector<RegistroCatalogo> registros;
  std::vector<std::string> recusas;
  std::string erro;
  bool operator==(const Leitura&) const = default;
};

// From the text (`tamanhoParte`, named `origem`) or, with `arquivo`, from that
// file (`tamanhoBloco`).
Leitura Le(const std::string& bytes, bool comRecusas, std::size_t tamanhoParte, const std::string& origem = "v.xml",
           const std::filesystem::path& arquivo = {}, std::size_t tamanhoBloco = 0) {
  Leitura l;
  // Without comRecusas a null list is passed, so the first bad value throws instead of being
  // skipped.
  auto* recusas = comRecusas ? &l.recusas : nullptr;
  try {
    l.registros = arquivo.empty() ? LePacoteTexto(bytes, origem, recusas, tamanhoParte)
                                  : LePacote(arquivo, recusas, tamanhoBloco);
  } catch (const errors::ErroConversao& e) {
    // The prefix records the kind of error, so a conversion error and a plain Erro with the same
    // text compare unequal.
    l.erro = std::string("conversão: ") + e.what();
  } catch (const errors::Erro& e) {
    l.erro = e.what();
  }
  return l;
}

// Rows are parsed a slice at a time, and read from a file a block at a time;
// whatever the slices or blocks, the result (rows, skipped rows, the error and
// which error comes first) is the whole tree's, also where a slice or block
// cannot stand alone.
TEST(PacoteDados, PorPartesComoOPacoteInteiro) {
  // linhas contains a character reference (&#231;), which per the comment below forces the tree
  // path. simples has only named entities and literal text, so its rows take the path without a
  // tree.
  const std::string linhas =
      "<ROW ARQUIVO=\"a\" DESCRICAO=\"Um &amp; &#231;\"/>\r\n<ROW ARQUIVO=\"b\" TAMANHO=\"2\"/>\r\n";
  const std::string simples =
      "<ROW ARQUIVO=\"a\" DESCRICAO=\"Um &amp; ç &lt;&quot;x&quot;>\"/>\r\n<ROW ARQUIVO=\"b\" TAMANHO=\"2\"/>\r\n";
  const std::string nulo(1, '\0');
  // The cases put ROW text inside comments, CDATA, processing instructions and attribute values.
  // They also cover nested or misnamed elements, a NUL byte, several ROWDATA, trailing junk,
  // truncation, and bad values followed by broken XML, each a spot where a slice or block boundary
  // could change the result.
  const std::vector<std::string> casos = {
      Pacote("", linhas),
      Pacote("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "<ROW ARQUIVO=\"\xE7\"/>" + linhas),
      Pacote("", "<!-- <ROW ARQUIVO=\"c\"/> -->" + linhas + "<?pi <ROW ?><![CDATA[<ROW ARQUIVO=\"d\"/>]]>"),
      Pacote("", "<ROW ARQUIVO=\"a\" DESCRICAO=\"x <ROW y\"/>" + linhas),
      Pacote("", "<ROW ARQUIVO=\"a\" DESCRICAO=\"x></ROWDATA>\"/>" + linhas),
      Pacote("",
             "<ROW ARQUIVO=\"p\"><ROW ARQUIVO=\"f\"/></ROW><ROWS ARQUIVO=\"s\"/><G><ROW ARQUIVO=\"g\"/></G>t" + linhas),
      Pacote("", linhas + "<ROW ARQUIVO=\"z\"/>" + nulo + "<ROW ARQUIVO=\"w\"/>"),
      "<!-- <ROWDATA> --><DATAPACKET><ROWDATA>" + linhas + "</ROWDATA></DATAPACKET>",
      "<DATAPACKET><X><ROWDATA>" + linhas + "</ROWDATA></X><ROWDATA></ROWDATA></DATAPACKET>",
      "<DATAPACKET><ROWDATA x=\"1\">" + linhas + "</ROWDATA><ROWDATA><ROW ARQUIVO=\"c\"/></ROWDATA></DATAPACKET>",
      "<DATAPACKET><ROWDATA>" + linhas + "</ROWDATA></DATAPACKET>lixo",
      "<DATAPACKET><ROWDATA>" + linhas,
      "<DATAPACKET><ROWDATA></ROWDATA></DATAPACKET>",
      Pacote("", "<ROW TAMANHO=\"x\"/>" + linhas + "<ROW ARQUIVO=\"c\""),  // a bad value, then broken XML
      Pacote("", linhas + "<ROW VERSAO=\"1e300\"/><ROW ARQUIVO=\"d\" DESCRICAO=\"&#1114112;\"/><ROW ARQUIVO=\"e\"/>"),
      Pacote("", linhas + "t<R<ROWOW ARQUIVO=\"a\"/>"),  // a tag cut where a slice ends
      // Without character references: rows of the usual form are read without a tree.
      Pacote("", simples),
      Pacote("", "<ROW/><ROW />\n\t<ROW\r\n ARQUIVO='q\"' ARQUIVO=\"r\" _X1=\"\" DESCRICAO=\"&gt;&apos;&amp;\"  />" +
                     simples),
      Pacote("", simples + "<ROW TAMANHO=\"x\"/><ROW ARQUIVO=\"e\" VERSAO=\"1e300\"/><ROW ARQUIVO=\"f\"/>"),
      Pacote("", "<ROW TAMANHO=\"x\" ARQUIVO=\"e\"/>" + simples + "<ROW ARQUIVO=\"c\""),
      Pacote("", simples + "<ROW ARQUIVO=\"c\"DESCRICAO=\"d\"/>"),
      Pacote("", simples + "<ROW ARQUIVO = \"c\"/>"),
      Pacote("", simples + "<ROW ARQUIVO=\"c\td\ne\r\nf\"/>"),
      Pacote("", simples + "<ROW ARQUIVO=\"&nbsp;&amp\"/><ROW ARQUIVO=\"<\"/>"),
      Pacote("", simples + "<ROW ARQUIVO=\"c\"></ROW><ROW ARQUIVO=\"d\" / >"),
      Pacote("", simples + "texto<ROW-X/>"),
      Pacote("", simples + "<ROW DESCRICAO=\"abcdefghij&amp;k\" USUARIO=\"abcdefghijklmnopq\"/>"),
      Pacote("", simples + "<ROW DESCRICAO=\"abcdefghijklmnop\tq\"/>"),
      Pacote("", simples + "<ROW DESCRICAO=\"abcdefghijklmnop<q\"/>"),
  };
  testes::PastaTemp pasta;
  const auto arquivo = pasta / "v.xml";
  for (const auto& c : casos) {
    pasta.escreve("v.xml", c);
    // Each case is run with and without the skip list. Text read in 1-byte, 60-byte and
    // kTamanhoParte slices must equal the unsplit read (parte 0).
    for (const bool comRecusas : {false, true}) {
      const auto inteiro = Le(c, comRecusas, 0);
      for (const std::size_t parte : {std::size_t{1}, std::size_t{60}, kTamanhoParte})
        EXPECT_EQ(Le(c, comRecusas, parte), inteiro) << c << " (partes de " << parte << ")";
      // The reference for file reads is the unsplit text read named by the file's path, so
      // messages that cite the source match those from LePacote at each block size.
      const auto doArquivo = Le(c, comRecusas, 0, arquivo.string());
      for (const std::size_t bloco : {std::size_t{1}, std::size_t{7}, std::size_t{60}, kTamanhoBloco})
        EXPECT_EQ(Le("", comRecusas, 0, "", arquivo, bloco), doArquivo) << c << " (blocos de " << bloco << ")";
    }
  }
}

}  // namespace
}  // namespace kova::catalog

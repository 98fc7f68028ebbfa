/*
 * Runs the kova-publica command in-process through ExecutaPublica and then reads back what it
 * wrote, using TabelaCatalogo for the catalog, DescompactaArquivo for the archives, Sha256Arquivo
 * for hashes and ConfereCatalogo for signatures. Each test gets a fresh fixture. Its SetUp builds
 * a source folder of generated PE files with version resources, plain files and a Windows-1252
 * descriptions file, and forces every source file to one fixed modification time. A second
 * temporary folder receives the output under kPastaPublicada. The argument-error cases also check
 * that a failed run leaves nothing published.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "catalog/descompacta.h"
#include "catalog/pacote_dados.h"
#include "catalog/tabela_catalogo.h"
#include "catalog/versao_local.h"
#include "integrity/assinatura.h"
#include "integrity/catalogo_assinado.h"
#include "integrity/resumo.h"
#include "pe/gera_pe.h"
#include "platform/arquivos.h"
#include "platform/locale.h"
#include "publica.h"
#include "temp_dir.h"
#include "versao.h"

namespace kova::publica {
namespace {

namespace fs = std::filesystem;
using testes::PastaTemp;

// Holds the exit status and all the text ExecutaPublica wrote to each of its two streams, so tests
// can assert on messages.
struct Saida {
  int status;
  std::string out, err;
};

// The argument list does not include a program name: its first element is already an option or a
// folder, as the "--help" and folder-only calls show.
Saida Executa(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int s = ExecutaPublica(args, out, err);
  return {s, out.str(), err.str()};
}

// C++20 has no direct conversion from time_t to a file time, so the time_t goes through
// system_clock and file_clock::from_sys.
void DefineData(const fs::path& p, std::time_t t) {
  fs::last_write_time(p, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(t)));
}

class KovaPublica : public ::testing::Test {
 protected:
  // The UTF-8 locale is ensured first, so accented descriptions and messages convert the same way
  // on every run.
  void SetUp() override {
    platform::GaranteLocaleUtf8();
    fs::create_directories(origem);
    auto pe = [&](const std::string& nome, const char* versao) {
      ferramentas::GravaPE(origem / nome, ferramentas::VersaoDeTexto(versao), false, 5000);
    };
    // The file is upper case on disk while the descriptions file and the lookups use kova8.exe, so
    // matching ignores case and the archive must hold the lower-case name.
    pe("KOVA8.EXE", "8.21.14.418");
    pe("renovador.exe", "8.0.26.1");
    pe("7z.dll", "22.1.0.0");
    pe("turbo_baixador.exe", "1.2.0.15");
    pe("betakova8.exe", "8.21.15.1");
    base.escreve("arquivos/kova9.chm", "ajuda");
    base.escreve("arquivos/pt_br.aff", "afixos");
    base.escreve("arquivos/leiame.txt", "texto");
    // An .exe that is not a PE has no version resource, so its row falls back to date mode with
    // VERSAO 0.
    base.escreve("arquivos/orcamento.exe", "não é PE");
    // The fixed modification time makes DATA and HORA in the catalog independent of when the test
    // runs.
    for (auto& e : fs::directory_iterator(origem)) DefineData(e.path(), 1706733900);
    // Windows-1252, CR LF, a comment and a blank line.
    base.escreve("descricoes.txt",
                 "# nome;descrição;estado\r\nkova8.exe;Contabilidade P\xFA"
                 "blica;XX\r\n\r\n"
                 "ORCAMENTO.EXE;Or\xE7"
                 "amento;SP\r\n");
  }

  PastaTemp base;  // the files in "arquivos", the descriptions beside them
  fs::path origem = base / "arquivos";
  PastaTemp saida;
  // An empty name gives the published folder itself, which is how TabelaCatalogo::Carrega is
  // pointed at it.
  fs::path Publicado(const std::string& nome) { return saida / (kPastaPublicada + "/" + nome); }
};

// This is a full publish with descriptions, a user and an upload date; it checks which files land
// in the output and then reloads the catalog.
TEST_F(KovaPublica, PublicaEOCatalogoLidoDeVoltaConfere) {
  auto r = Executa({"--descricoes", (base / "descricoes.txt").string(), "--usuario", "maria", "--upload",
                    "01/02/2024 08:05", origem.string(), saida.caminho().string()});
  ASSERT_EQ(r.status, 0) << r.err;

  // Executables, DLLs, the chm and the aff are published as zips under their remote names. 7z.dll
  // and turbo_baixador.exe also appear bare beside their zips, leiame.txt is only copied, and
  // kova8.exe exists only inside kova8.zip.
  for (const char* nome :
       {"versao.xml", "versao.zip", "kova8.zip", "betakova8.zip", "renovador.zip", "7z.zip", "7z.dll",
        "turbo_baixador.zip", "turbo_baixador.exe", "kova9.zip", "pt_br.aff.zip", "leiame.txt", "orcamento.zip"}) {
    EXPECT_TRUE(fs::exists(Publicado(nome))) << nome;
  }
  EXPECT_FALSE(fs::exists(Publicado("kova8.exe")));

  catalog::TabelaCatalogo t;
  t.Carrega(Publicado(""), "");
  // There is one row for each of the nine files in arquivos. descricoes.txt lies outside that
  // folder and is not listed.
  ASSERT_EQ(t.Quantidade(), 9u);
  const auto* k = t.Localiza("kova8.exe");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->DESCRICAO, "Contabilidade Pública");
  EXPECT_EQ(k->VERSAOSTR, "8.21.14.418");
  EXPECT_EQ(k->VERSAO, 82114418);
  EXPECT_EQ(k->ESTADO, "XX");
  // The --upload text "01/02/2024 08:05" is read day first, giving DataHora{2024, 2, 1, 8, 5}.
  EXPECT_EQ(k->USUARIO, "maria");
  EXPECT_EQ(k->DATAHORAUPLOAD, (platform::DataHora{2024, 2, 1, 8, 5}));
  // TAMANHO is the source file's size in KiB (bytes / 1024), not the size of the archive.
  EXPECT_NEAR(k->TAMANHO.value_or(-1), fs::file_size(origem / "KOVA8.EXE") / 1024.0, 1e-9);
  const auto* o = t.Localiza("orcamento.exe");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->DESCRICAO, "Orçamento");
  EXPECT_EQ(o->ESTADO, "SP");
  EXPECT_EQ(o->VERSAO, 0);  // no version resource: date mode
  const auto* a = t.Localiza("kova9.chm");
  ASSERT_NE(a, nullptr);
  // A file with no description line takes its own name as its description. Having no version, it
  // gets an empty VERSAOSTR, and its DATA and HORA equal the source date as DataArquivo formats
  // it.
  EXPECT_EQ(a->DESCRICAO, "kova9.chm");
  EXPECT_EQ(a->VERSAOSTR, "");
  EXPECT_EQ(platform::FormataData(a->DATA) + " " + platform::FormataHora(a->HORA),
            catalog::DataArquivo((origem / "kova9.chm").string()));

  // versao.zip holds VERSAO.XML; a module archive holds the file under its lower-case name, with its date.
  PastaTemp cliente;
  // Both archives are unpacked into one client folder, as the updater does.
  catalog::DescompactaArquivo(cliente.caminho(), Publicado("versao.zip"));
  EXPECT_EQ(PastaTemp::le(cliente / "VERSAO.XML"), PastaTemp::le(Publicado("versao.xml")));
  catalog::DescompactaArquivo(cliente.caminho(), Publicado("kova8.zip"));
  EXPECT_EQ(PastaTemp::le(cliente / "kova8.exe"), PastaTemp::le(origem / "KOVA8.EXE"));
  // The extracted file keeps its version resource and the modification date recorded in its
  // catalog row.
  EXPECT_EQ(catalog::VersaoArquivo((cliente / "kova8.exe").string()), "8.21.14.418");
  EXPECT_EQ(catalog::DataArquivo((cliente / "kova8.exe").string()),
            platform::FormataData(k->DATA) + " " + platform::FormataHora(k->HORA));
  EXPECT_EQ(catalog::VersaoArquivo(Publicado("7z.dll").string()), "22.1.0.0");

  // Every row carries the hash of what the updater fetches for it; unsigned, no VERSAO.SIG.
  EXPECT_EQ(k->SHA256, integrity::Sha256Arquivo(Publicado("kova8.zip")));
  EXPECT_EQ(t.Localiza("leiame.txt")->SHA256, integrity::Sha256Arquivo(Publicado("leiame.txt")));
  EXPECT_EQ(t.Localiza("turbo_baixador.exe")->SHA256, integrity::Sha256Arquivo(Publicado("turbo_baixador.exe")));
  // No --chave was given, so versao.zip carries no VERSAO.SIG.
  EXPECT_FALSE(fs::exists(cliente / "VERSAO.SIG"));
}

// Key generation prints the public key as ChavePublica=… but never the secret key's content, and
// it refuses a folder that already holds a key.
TEST_F(KovaPublica, GeraChaveEAssinaOCatalogo) {
  const std::string chaves = (base / "chaves").string();
  auto gera = Executa({"--gera-chave", chaves});
  ASSERT_EQ(gera.status, 0) << gera.err;
  // The stored public key is trimmed of surrounding whitespace before it is searched for in the
  // output.
  const std::string publica = platform::Trim(PastaTemp::le(base / "chaves" / integrity::kArquivoChavePublica));
  EXPECT_NE(gera.out.find("ChavePublica=" + publica), std::string::npos);
  EXPECT_EQ(gera.out.find(PastaTemp::le(base / "chaves" / integrity::kArquivoChaveSecreta)), std::string::npos);
  EXPECT_NE(Executa({"--gera-chave", chaves}).status, 0);  // never replaces a key

  const std::string secreta = (base / "chaves" / integrity::kArquivoChaveSecreta).string();
  // This signs with a validity of 10 days and series 42; the check below uses the public key on
  // the VERSAO.XML extracted from versao.zip.
  auto r =
      Executa({"--chave", secreta, "--validade", "10", "--serie", "42", origem.string(), saida.caminho().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  PastaTemp cliente;
  catalog::DescompactaArquivo(cliente.caminho(), Publicado("versao.zip"));
  const auto c = integrity::ConfereCatalogo(PastaTemp::le(cliente / "VERSAO.SIG"),
                                            PastaTemp::le(cliente / "VERSAO.XML"), publica, 42, 0);
  EXPECT_TRUE(c.aceito());
  EXPECT_EQ(c.dados.serie, 42);
  const auto agora =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // validade is in seconds since the epoch: now plus 10 × 86400, with 600 s of slack for the run.
  EXPECT_NEAR(static_cast<double>(c.dados.validade), static_cast<double>(agora + 10 * 86400), 600);

  // A missing key file, a validity of 0 and a non-numeric series must each fail.
  for (const std::vector<std::string>& ruins :
       {std::vector<std::string>{"--chave", (base / "nao-existe").string(), origem.string(), saida.caminho().string()},
        {"--chave", secreta, "--validade", "0", origem.string(), saida.caminho().string()},
        {"--chave", secreta, "--serie", "x", origem.string(), saida.caminho().string()}}) {
    EXPECT_NE(Executa(ruins).status, 0) << ruins[1] << ruins[2];
  }
}

// The updater built here is published under its own name, with the version it carries.
TEST_F(KovaPublica, RenovadorDestaPlataformaComSuaVersao) {
  // KOVA_BINARY_DIR locates the build tree. Without it the path is relative, and the test skips if
  // the binary is not there.
  const char* bin = std::getenv("KOVA_BINARY_DIR");
  const fs::path renovador = fs::path(bin ? bin : "") / "src/app/renovador";
  if (!fs::exists(renovador)) GTEST_SKIP() << "renovador não compilado";
  // The built updater is copied under its bare name, which is why the catalog row is named
  // "renovador" without an extension.
  fs::copy_file(renovador, origem / "renovador");
  // Another program of this platform, with the marker but no version after it: no version.
  base.escreve("arquivos/outro", std::string("\x7f"
                                             "ELF",
                                             4) +
                                     kMarcaVersao + "x.1.2.3" + std::string(1, '\0'));
  // "outro" starts with an ELF header and holds kMarcaVersao followed by text that is not a
  // version.
  auto r = Executa({origem.string(), saida.caminho().string()});
  ASSERT_EQ(r.status, 0) << r.err;

  catalog::TabelaCatalogo t;
  t.Carrega(Publicado(""), "");
  const auto* proprio = t.Localiza("renovador");
  ASSERT_NE(proprio, nullptr);
  // The built updater's row shows kVersaoProjeto, and its VERSAO is the digits of that string read
  // as a number.
  EXPECT_EQ(proprio->VERSAOSTR, kVersaoProjeto);
  EXPECT_EQ(proprio->VERSAO, std::stod(catalog::SoDigitos(kVersaoProjeto)));
  // The updater is published bare, byte for byte equal to the build output.
  EXPECT_EQ(PastaTemp::le(Publicado("renovador")), PastaTemp::le(renovador));
  // The file with the malformed marker is still listed, only without a version.
  ASSERT_NE(t.Localiza("outro"), nullptr);
  EXPECT_EQ(t.Localiza("outro")->VERSAOSTR, "");
  // The Windows updater of the terminals is an ordinary file.
  ASSERT_NE(t.Localiza("renovador.exe"), nullptr);
  // The Windows updater gets no special treatment here: like any other .exe it is zipped as
  // renovador.zip.
  EXPECT_TRUE(fs::exists(Publicado("renovador.zip")));
}

// --help succeeds and prints usage to stdout. Every bad input below must fail with a message on
// stderr that contains the expected fragment.
TEST_F(KovaPublica, AjudaEEntradasRuins) {
  auto ajuda = Executa({"--help"});
  EXPECT_EQ(ajuda.status, 0);
  EXPECT_NE(ajuda.out.find("Uso: kova-publica"), std::string::npos);

  const std::string o = origem.string(), s = saida.caminho().string();
  PastaTemp colide, acento, reservado, ruim;
  // modulo.exe and modulo.dll would both become modulo.zip, so publishing stops on the collision.
  colide.escreve("modulo.exe", "a");
  colide.escreve("modulo.dll", "b");
  // A name with an accent and a name equal to a published file (versao.zip) are both refused as
  // catalog names.
  acento.escreve("módulo.exe", "a");
  reservado.escreve("versao.zip", "a");
  // The state column must hold a valid state code, so the full name "Sao Paulo" is rejected.
  ruim.escreve("desc.txt", "kova8.exe;Contabilidade;Sao Paulo\r\n");
  struct Caso {
    std::vector<std::string> args;
    std::string trecho;
  };
  const std::vector<Caso> casos = {
      {{}, "Informe a pasta"},
      {{o}, "Informe a pasta"},
      {{"--xyz", o, s}, "Opção desconhecida"},
      {{(saida / "nao-existe").string(), s}, "não existe"},
      {{colide.caminho().string(), s}, "mesmo nome \"modulo.zip\""},
      {{acento.caminho().string(), s}, "não pode ser um nome do catálogo"},
      {{reservado.caminho().string(), s}, "não pode ser um nome do catálogo"},
      {{"--descricoes", (ruim / "desc.txt").string(), o, s}, "Estado \"Sao Paulo\" inválido"},
      {{"--descricoes", (ruim / "nao-existe.txt").string(), o, s}, "arquivo de descrições"},
      {{"--upload", "31/02/2024", o, s}, "Data de upload"},
      {{"--usuario"}, "Falta o valor"},
  };
  for (const auto& c : casos) {
    auto r = Executa(c.args);
    EXPECT_NE(r.status, 0) << c.trecho;
    EXPECT_NE(r.err.find(c.trecho), std::string::npos) << r.err;
  }
  // Validation runs before anything is written: after all these failures no published folder
  // exists under saida.
  EXPECT_FALSE(fs::exists(saida / kPastaPublicada));  // nothing half-published
}

}  // namespace
}  // namespace kova::publica

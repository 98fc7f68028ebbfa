/*
 * Exercises the archive extractor: 7z, zip and rar archives unpacked over existing files, names
 * stored in CP850 or UTF-8, and the refusal of entries that leave the folder, pass through links,
 * break the catalogue's rules, exceed a size limit or fail their CRC. Errors arrive as
 * errors::Erro, which ErroDe turns into text, empty on success. In each refusal the old files must
 * stay unchanged and nothing new may be left behind. The last two tests check the arithmetic that
 * maps 64-bit byte positions onto an int progress bar, and how ProgressoDescompactacao drives the
 * UI through FakeUI.
 */
#include "catalog/descompacta.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "catalogo_arquivos.h"
#include "errors/erro.h"
#include "fake_ui.h"
#include "platform/locale.h"
#include "temp_dir.h"

namespace kova::catalog {
namespace {

namespace fs = std::filesystem;
using testes::EntradaArquivo;
using testes::PastaTemp;

// Every extraction failure message starts with this text; the tests check it as a prefix with
// rfind(kPrefixo, 0).
const std::string kPrefixo = "Ocorreram problemas!!!\rErro: ";

// Records each file start with its name and size, and every progress position reported, so a test
// can count the files and see the final position.
struct Gravador : EventosDescompactacao {
  std::vector<std::pair<std::string, std::int64_t>> arquivos;
  std::vector<std::int64_t> posicoes;
  void aoIniciarArquivo(const std::string& nome, std::int64_t tamanho) override {
    arquivos.emplace_back(nome, tamanho);
  }
  void aoProgresso(std::int64_t p) override { posicoes.push_back(p); }
};

// Returns an empty string when extraction does not throw; any other exception type escapes and
// fails the test.
std::string ErroDe(const fs::path& pasta, const fs::path& arquivo) {
  try {
    DescompactaArquivo(pasta, arquivo);
  } catch (const errors::Erro& e) {
    return e.what();
  }
  return {};
}

class Descompacta : public ::testing::Test {
 protected:
  // Names such as "Relatório" must be written to disk as UTF-8, so the locale is set before each
  // test.
  void SetUp() override { platform::GaranteLocaleUtf8(); }
  PastaTemp tmp;
  // Nested two levels deep, so an entry climbing one level ("../evil") would land in tmp/a, where
  // the hostile-entry test looks for it.
  fs::path destino() {
    fs::create_directories(tmp / "a/b");
    return tmp / "a/b";
  }
};

TEST_F(Descompacta, ZipSeteZipERarSobrescrevendo) {
  // 300000 bytes of data; the final progress report for the run must equal this size.
  const std::string grande(300000, 'x');
  tmp.escreve("origem/modulo.exe", "novo");
  tmp.escreve("origem/sub/dados.txt", grande);
  // Named after the row "sub.exe", whose folder "sub" the archive may fill.
  ASSERT_TRUE(testes::Cria7zz(tmp / "sub.7z", tmp / "origem", "7z"));
  ASSERT_TRUE(testes::Cria7zz(tmp / "sub.zip", tmp / "origem", "zip"));
  // The rar uses a backslash separator, which must still create the folder sub.
  testes::CriaRar4(tmp / "sub.rar", {{"modulo.exe", "novo"}, {"sub\\dados.txt", grande}});
  for (const char* nome : {"sub.7z", "sub.zip", "sub.rar"}) {
    PastaTemp pasta;
    pasta.escreve("modulo.exe", "velho conteudo mais longo");
    Gravador g;
    EXPECT_TRUE(DescompactaArquivo(pasta.caminho(), tmp / nome, &g)) << nome;
    EXPECT_EQ(PastaTemp::le(pasta / "modulo.exe"), "novo") << nome;
    EXPECT_EQ(PastaTemp::le(pasta / "sub/dados.txt"), grande) << nome;
    ASSERT_EQ(g.arquivos.size(), 2u) << nome;
    EXPECT_EQ(g.posicoes.back(), 300000) << nome;
    // Nothing besides the two files is left behind (no partial names).
    std::size_t n = 0;
    // Counts regular files only; a partial or temporary name left behind would raise the count
    // above 2.
    for (auto& e : fs::recursive_directory_iterator(pasta.caminho())) n += e.is_regular_file();
    EXPECT_EQ(n, 2u) << nome;
  }
}

TEST_F(Descompacta, NomesCp850SemFlagEUtf8ComFlag) {
  // The same name is stored in CP850 without the UTF-8 flag and in UTF-8 with it; both must come
  // out under the same UTF-8 name.
  testes::CriaZipLibarchive(tmp / "cp850.zip", {{"Relatório Orçamento.txt", "a"}}, "CP850");
  testes::CriaZipLibarchive(tmp / "utf8.zip", {{"Relatório Orçamento.txt", "b"}}, "UTF-8");
  for (const char* zip : {"cp850.zip", "utf8.zip"}) {
    PastaTemp pasta;
    DescompactaArquivo(pasta.caminho(), tmp / zip);
    EXPECT_TRUE(fs::exists(pasta / "Relatório Orçamento.txt")) << zip;
  }
}

TEST_F(Descompacta, PastasEAPropriaPastaSaoAceitas) {
  // The folder itself ("./") and folder entries with a trailing slash are accepted, and
  // "./sub/a.txt" lands under sub.
  testes::CriaZipLibarchive(tmp / "sub.zip", {{"./", ""}, {"sub/", ""}, {"sub/vazia/", ""}, {"./sub/a.txt", "a"}});
  PastaTemp pasta;
  DescompactaArquivo(pasta.caminho(), tmp / "sub.zip");
  EXPECT_TRUE(fs::is_directory(pasta / "sub/vazia"));
  EXPECT_EQ(PastaTemp::le(pasta / "sub/a.txt"), "a");
}

TEST_F(Descompacta, EntradasQueSaemDaPastaSaoRecusadas) {
  const fs::path fora = tmp / "fora";
  fs::create_directories(fora);
  // Each archive must be refused as a whole: parent escapes, an absolute path, backslash and drive
  // forms, a bare "..", links pointing outside by absolute or relative target (the third field),
  // and a file written through such a link.
  const std::vector<std::vector<EntradaArquivo>> hostis = {
      {{"ok.txt", "1"}, {"../evil", "x"}},
      {{(fora / "abs-evil").string(), "x"}},
      {{"sub/../../evil", "x"}},
      {{"..\\evil", "x"}},
      {{"C:\\evil", "x"}},
      {{"..", "x"}},
      {{"link", "", fora.string()}},
      {{"link", "", "../../fora"}, {"link/evil", "x"}},
  };
  for (std::size_t i = 0; i < hostis.size(); ++i) {
    const auto zip = tmp / ("hostil" + std::to_string(i) + ".zip");
    testes::CriaZipLibarchive(zip, hostis[i]);
    const auto erro = ErroDe(destino(), zip);
    // rfind at position 0 matches only at the start, so this checks for the prefix.
    EXPECT_EQ(erro.rfind(kPrefixo, 0), 0u) << i << ": " << erro;
    EXPECT_NE(erro.find("recusada"), std::string::npos) << i << ": " << erro;
    EXPECT_FALSE(fs::exists(tmp / "a/evil")) << i;
    EXPECT_FALSE(fs::exists(fora / "abs-evil")) << i;
    EXPECT_FALSE(fs::exists(fora / "evil")) << i;
    // symlink_status also counts a dangling link as existing, so no link entry may be created at
    // all.
    EXPECT_FALSE(fs::exists(fs::symlink_status(destino() / "link"))) << i;
  }
}

TEST_F(Descompacta, LinksJaNaPastaNaoSaoSeguidos) {
  const fs::path fora = tmp / "fora";
  fs::create_directories(fora);
  tmp.escreve("fora/alvo.exe", "intocado");
  const auto pasta = destino();
  // Links are already in the folder before extraction: sub points to a folder outside it, and
  // modulo.exe points to a file outside it.
  fs::create_directory_symlink(fora, pasta / "sub");
  fs::create_symlink(fora / "alvo.exe", pasta / "modulo.exe");

  testes::CriaZipLibarchive(tmp / "m.zip", {{"modulo.exe", "novo"}});
  // A file entry that lands on an existing link is refused, rather than replacing the link or
  // writing through it.
  EXPECT_NE(ErroDe(pasta, tmp / "m.zip").find("não é um arquivo comum"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(pasta / "modulo.exe"));  // neither replaced nor written through
  EXPECT_EQ(PastaTemp::le(fora / "alvo.exe"), "intocado");

  // An entry under a linked folder is refused, so nothing is written into fora.
  testes::CriaZipLibarchive(tmp / "sub.zip", {{"sub/evil", "x"}});
  EXPECT_NE(ErroDe(pasta, tmp / "sub.zip").find("recusada"), std::string::npos);
  EXPECT_FALSE(fs::exists(fora / "evil"));
}

TEST_F(Descompacta, ArquivoRuimDaErroEMantemOArquivoAntigo) {
  tmp.escreve("lixo.zip", "isto não é um arquivo compactado");
  PastaTemp pasta;
  pasta.escreve("modulo.exe", "velho");
  auto erro = ErroDe(pasta.caminho(), tmp / "lixo.zip");
  EXPECT_EQ(erro.rfind(kPrefixo, 0), 0u) << erro;
  // The message must carry a reason after the prefix.
  EXPECT_GT(erro.size(), kPrefixo.size());
  // A missing archive fails with the same prefix.
  EXPECT_EQ(ErroDe(pasta.caminho(), tmp / "nao-existe.zip").rfind(kPrefixo, 0), 0u);

  // An archive cut in the middle of an entry: the old file stays whole.
  tmp.escreve("origem/modulo.exe", std::string(2000000, 'n'));
  ASSERT_TRUE(testes::Cria7zz(tmp / "m.7z", tmp / "origem", "7z"));
  auto bytes = PastaTemp::le(tmp / "m.7z");
  // Keeps half the bytes, which cuts the 2,000,000-byte entry partway through.
  tmp.escreve("cortado.7z", bytes.substr(0, bytes.size() / 2));
  EXPECT_EQ(ErroDe(pasta.caminho(), tmp / "cortado.7z").rfind(kPrefixo, 0), 0u);
  EXPECT_EQ(PastaTemp::le(pasta / "modulo.exe"), "velho");
  // Exactly one entry is left in the folder, so no partial or temporary file remains.
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta.caminho()), fs::directory_iterator()), 1);
}

// Bytes deflate cannot shrink: they are stored as they are inside the zip.
std::string Aleatorio(std::size_t n) {
  std::string s;
  std::uint32_t x = 2463534242u;
  for (std::size_t i = 0; i < n; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    s += static_cast<char>(x);
  }
  return s;
}

// Hostile or damaged archives: nothing of them is installed, the old files stay.
TEST_F(Descompacta, ArquivoRecusadoNaoInstalaNada) {
  const std::string dados = Aleatorio(4000);
  testes::CriaZipLibarchive(tmp / "crc.zip", {{"modulo.exe", dados}});
  std::string crc = PastaTemp::le(tmp / "crc.zip");
  // Because the data is stored uncompressed, find(dados) locates it inside the zip; flipping one
  // bit 2000 bytes into the data makes the CRC check fail.
  crc[crc.find(dados) + 2000] ^= 1;
  tmp.escreve("modulo.zip", crc);
  struct Caso {
    std::string arquivo;
    std::vector<EntradaArquivo> entradas;
    std::string motivo;
  };
  // bomba.exe is 32 << 20 = 33554432 zero bytes, which must exceed the size limit; the other cases
  // break rules on names and paths.
  std::vector<Caso> casos = {
      {"bomba.zip", {{"modulo.exe", "novo"}, {"bomba.exe", std::string(32 << 20, '\0')}}, "excede o limite"},
      {"versao.zip", {{"VERSAO.XML", "novo"}, {"modulo.exe", "novo"}}, "não faz parte do catálogo"},
      {"outro.zip", {{"modulo.exe", "novo"}, {"outra/x.txt", "x"}}, "fora da pasta do módulo"},
      {"dados.zip", {{"modulo.exe", "novo"}, {"Dados", "arquivo sobre uma pasta"}}, "é uma pasta"},
  };
  // Names of the program's own settings, state, lock, database and log files, in varied case; the
  // reason is left empty, and find("") always matches, so only the refusal itself is checked.
  for (const std::string p :
       {"KOVA.INI", "kova.ini", "Renovador", "RENOVADOR.INI", "proxi.TXT", "downloadftp.ini", "renovador.estado",
        "Renovador.Trava", "KOVA_8/ESQUEMA/TABEXE.FDB", "kova_8/esquema/tabexe.fdb", "tabexe.FDB", "DownloadLog/x.TXT"})
    casos.push_back({"p.zip", {{"modulo.exe", "novo"}, {p, "do servidor"}}, ""});
  for (const auto& c : casos) {
    PastaTemp pasta;
    pasta.escreve("modulo.exe", "velho");
    // The entry "Dados" differs from this folder only in letter case, and the test expects it
    // refused with "é uma pasta".
    fs::create_directory(pasta / "dados");
    testes::CriaZipLibarchive(tmp / c.arquivo, c.entradas);
    const auto erro = ErroDe(pasta.caminho(), tmp / c.arquivo);
    EXPECT_NE(erro.find(c.motivo), std::string::npos) << c.arquivo << " " << c.entradas.back().nome << ": " << erro;
    EXPECT_EQ(PastaTemp::le(pasta / "modulo.exe"), "velho") << c.entradas.back().nome;
    // The count is 2: modulo.exe and the dados folder. Nothing from the archive may remain.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(pasta.caminho()), fs::recursive_directory_iterator()), 2)
        << c.entradas.back().nome;
  }
  PastaTemp pasta;
  pasta.escreve("modulo.exe", "velho");
  EXPECT_NE(ErroDe(pasta.caminho(), tmp / "modulo.zip").find("CRC"), std::string::npos);
  EXPECT_EQ(PastaTemp::le(pasta / "modulo.exe"), "velho");
}

// More files than are flushed at once: every one arrives whole, and an entry
// refused after them leaves none of them.
TEST_F(Descompacta, MuitasEntradasChegamTodasOuNenhuma) {
  std::vector<EntradaArquivo> entradas;
  // Twenty files of random bytes, sized 3000 to 3133, so each one is stored rather than
  // compressed.
  for (int i = 0; i < 20; ++i) entradas.emplace_back("m" + std::to_string(i) + ".exe", Aleatorio(3000 + 7 * i));
  testes::CriaZipLibarchive(tmp / "muitos.zip", entradas);
  PastaTemp pasta;
  ASSERT_EQ(ErroDe(pasta.caminho(), tmp / "muitos.zip"), "");
  for (const auto& e : entradas) EXPECT_EQ(PastaTemp::le(pasta / e.nome), e.conteudo) << e.nome;
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta.caminho()), fs::directory_iterator()), 20);

  // KOVA.INI is added after twenty entries that would be accepted; its refusal must leave none of
  // the twenty in the new folder.
  entradas.emplace_back("KOVA.INI", "do servidor");
  testes::CriaZipLibarchive(tmp / "muitos.zip", entradas);
  PastaTemp outra;
  EXPECT_NE(ErroDe(outra.caminho(), tmp / "muitos.zip"), "");
  EXPECT_TRUE(fs::is_empty(outra.caminho()));
}

TEST_F(Descompacta, DataDaEntradaVaiParaOArquivo) {
  // The fourth field is the entry's modification time, in seconds since the epoch.
  testes::CriaZipLibarchive(tmp / "m.zip", {{"modulo.exe", "x", "", 1706733900}});
  PastaTemp pasta;
  DescompactaArquivo(pasta.caminho(), tmp / "m.zip");
  // Converted to file_clock so it can be compared directly with last_write_time.
  auto esperado = std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(1706733900));
  EXPECT_EQ(fs::last_write_time(pasta / "modulo.exe"), esperado);
}

TEST(ProgressoDescompactacao, AritmeticaDaBarra) {
  // The cases below show that this equals 2147483647, the largest int.
  const std::int64_t max = ProgressoDescompactacao::kMaximoBarra;
  const std::int64_t g6 = 6LL << 30, g8 = 8LL << 30;
  struct Caso {
    std::int64_t total, s, p, esperado;
  };
  // Posicao(total, s, p) maps position p of an entry of s bytes onto a bar of total units,
  // rounding to nearest; the {0, 0, 0} case must give 0 rather than divide by zero.
  const Caso casos[] = {
      {1000, 1000, 400, 400},                         // bar total equals the size: the position itself
      {max, 3000000000LL, 3000000000LL, max},         // end of an entry above the cap
      {max, 3000000000LL, 1000000000LL, 715827882},   // 2147483647 / 3 = 715827882.33
      {max, 3000000000LL, 1500000000LL, 1073741824},  // .5 rounds up
      {max, g8, g6, 1610612735},                      // product above 2^63: 2147483647 * 0.75 = 1610612735.25
      {0, 0, 0, 0},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ProgressoDescompactacao::Posicao(c.total, c.s, c.p), c.esperado) << c.s << " " << c.p;
  }
}

TEST(ProgressoDescompactacao, LevaABarraPelaPortaUI) {
  testes::FakeUI ui;
  ProgressoDescompactacao p(ui);
  // 5000000000 bytes exceeds an int, so the bar maximum becomes kMaximoBarra; half of it,
  // 1073741823.5, rounds up to 1073741824.
  p.aoIniciarArquivo("grande.exe", 5000000000LL);
  p.aoProgresso(2500000000LL);
  p.aoProgresso(5000000000LL);
  // 10 bytes fits in an int, so the bar maximum is the size itself.
  p.aoIniciarArquivo("pequeno.exe", 10);
  p.aoProgresso(10);
  // Zera reports position 0 as the sixth update.
  p.Zera();
  ASSERT_EQ(ui.progresso.size(), 6u);
  for (auto& e : ui.progresso) EXPECT_EQ(e.barra, platform::Barra::ProgressBar);
  const std::int64_t max = ProgressoDescompactacao::kMaximoBarra;
  EXPECT_EQ(ui.progresso[0].posicao, 0);
  EXPECT_EQ(ui.progresso[0].maximo, max);
  EXPECT_EQ(ui.progresso[1].posicao, 1073741824);
  EXPECT_EQ(ui.progresso[2].posicao, max);
  EXPECT_EQ(ui.progresso[3].maximo, 10);
  EXPECT_EQ(ui.progresso[4].posicao, 10);
  EXPECT_EQ(ui.progresso[5].posicao, 0);
  // Each progress report pumps the UI once, so six reports give six pumps.
  EXPECT_EQ(ui.pumps, 6);
}

}  // namespace
}  // namespace kova::catalog

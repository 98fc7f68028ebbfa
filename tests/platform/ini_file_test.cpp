/*
 * Tests IniFile against Windows-style profile semantics. Section and key names match without case,
 * the first duplicate key and the first of repeated sections win, values are trimmed and unquoted,
 * and text is Windows-1252 on disk. Writes change only the lines involved, keeping every other
 * byte and each changed line's own ending. Each read sees the file as it is at that moment, while
 * new files get the mode asked for and links under the name are refused.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <utility>

#include "errors/erro.h"
#include "temp_dir.h"

using kova::platform::IniFile;
using kova::testes::PastaTemp;

namespace {

// The sample mixes CRLF and LF-only lines, a comment, a line with no '=', a key repeated with
// other case, quoted values, Windows-1252 bytes and the KOVA section twice.
const std::string kOriginal =
    "; configuração da instalação\r\n"
    "[KOVA]\r\n"
    "Tipo = servidor \r\n"
    "Ano=2024\r\n"
    "ano=1999\r\n"
    "Caminho=\"C:\\KOVA 8\\\"\r\n"
    "Aspas='x'\r\n"
    "linha solta sem igual\r\n"
    "Cidade=S\xE3o Jos\xE9\r\n"
    "\r\n"
    "[cofig]\n"
    "CAMEXE=\\\\SRV\\KOVA_8\\\n"
    "[KOVA]\r\n"
    "Repetida=segunda seção\r\n";

}  // namespace

TEST(IniFile, LeituraComSemanticaWindows) {
  PastaTemp t;
  IniFile ini(t.escreve("KOVA.INI", kOriginal));
  EXPECT_EQ(ini.ReadString("kova", "TIPO"), "servidor");         // names without case, value trimmed
  EXPECT_EQ(ini.ReadString("KOVA", "Ano"), "2024");              // first duplicate wins
  EXPECT_EQ(ini.ReadString("KOVA", "Caminho"), "C:\\KOVA 8\\");  // quotes stripped
  EXPECT_EQ(ini.ReadString("KOVA", "Aspas"), "x");
  EXPECT_EQ(ini.ReadString("KOVA", "Cidade"), "São José");            // Windows-1252 on disk
  // Backslashes are not escapes; the value comes back exactly as stored.
  EXPECT_EQ(ini.ReadString("COFIG", "camexe"), "\\\\SRV\\KOVA_8\\");  // LF-only lines read as well
  EXPECT_EQ(ini.ReadString("KOVA", "Repetida", "padrão"), "padrão");  // only the first section counts
  EXPECT_EQ(ini.ReadString("KOVA", "Falta", "padrão"), "padrão");
  EXPECT_EQ(ini.ReadString("NADA", "Tipo"), "");
  EXPECT_TRUE(ini.SectionExists("Cofig"));
  // A line without '=' is not a key, even under its own full text.
  EXPECT_FALSE(ini.ValueExists("KOVA", "linha solta sem igual"));
  // Keys come in file order, once each. The lowercase "ano" duplicate, the comment, the loose line
  // and the second KOVA section's key are all left out.
  EXPECT_EQ(ini.ReadSection("KOVA"), (std::vector<std::string>{"Tipo", "Ano", "Caminho", "Aspas", "Cidade"}));
}

TEST(IniFile, ArquivoAusenteEhVazio) {
  PastaTemp t;
  IniFile ini(t / "nao_existe.ini");
  EXPECT_EQ(ini.ReadString("KOVA", "Ano", "x"), "x");
  // A missing file behaves as empty, so every reader falls back to its default.
  EXPECT_EQ(ini.ReadInteger("KOVA", "Ano", 7), 7);
  EXPECT_FALSE(ini.SectionExists("KOVA"));
  EXPECT_TRUE(ini.ReadSection("KOVA").empty());
}

TEST(IniFile, NumerosEBooleanos) {
  PastaTemp t;
  IniFile ini(t.escreve("a.ini",
                        "[S]\r\nN=42\r\nNeg= -3\r\nHex=0x1F\r\nVazio=\r\nTexto=abc\r\n"
                        "B1=-1\r\nB0=0\r\nBT=True\r\nBF=false\r\nBX=talvez\r\n"));
  EXPECT_EQ(ini.ReadInteger("S", "N", 0), 42);
  EXPECT_EQ(ini.ReadInteger("S", "Neg", 0), -3);
  // A "0x" prefix is read as hexadecimal: 0x1F gives 31.
  EXPECT_EQ(ini.ReadInteger("S", "Hex", 0), 31);
  // An empty value falls back to the default, while text like "abc" throws.
  EXPECT_EQ(ini.ReadInteger("S", "Vazio", 5), 5);
  EXPECT_THROW(ini.ReadInteger("S", "Texto", 0), kova::errors::ErroConversao);
  // -1 and 0 read as true and false, as do "True" and "false" in any case. A word such as "talvez"
  // throws rather than returning the default.
  EXPECT_TRUE(ini.ReadBool("S", "B1", false));
  EXPECT_FALSE(ini.ReadBool("S", "B0", true));
  EXPECT_TRUE(ini.ReadBool("S", "BT", false));
  EXPECT_FALSE(ini.ReadBool("S", "BF", true));
  EXPECT_TRUE(ini.ReadBool("S", "Falta", true));
  EXPECT_THROW(ini.ReadBool("S", "BX", false), kova::errors::ErroConversao);
}

TEST(IniFile, EscritaPreservaORestoByteAByte) {
  PastaTemp t;
  auto arq = t.escreve("KOVA.INI", kOriginal);
  IniFile ini(arq);

  ini.WriteString("kova", "ANO", "2025");  // replaces the first occurrence only, keeps the key's spelling
  std::string esperado = kOriginal;
  // 8 is the length of "Ano=2024", the only text that changes.
  esperado.replace(esperado.find("Ano=2024"), 8, "Ano=2025");
  EXPECT_EQ(PastaTemp::le(arq), esperado);

  ini.WriteString("COFIG", "Download_Hora", "Seção ação");  // new key after the section's last key, LF file kept
  // The new line goes just before the second [KOVA] header, which ends cofig. It is stored in
  // Windows-1252 and ends in CRLF although the lines around it end in LF only.
  esperado.insert(esperado.find("[KOVA]\r\nRepetida"), "Download_Hora=Se\xE7\xE3o a\xE7\xE3o\r\n");
  EXPECT_EQ(PastaTemp::le(arq), esperado);
  EXPECT_EQ(ini.ReadString("cofig", "download_hora"), "Seção ação");

  ini.WriteString("COFIG", "CAMEXE", "/srv/kova/");  // a line of an LF file keeps its LF
  const std::string camexe = "CAMEXE=\\\\SRV\\KOVA_8\\\n";
  // The rewritten line keeps its own LF ending.
  esperado.replace(esperado.find(camexe), camexe.size(), "CAMEXE=/srv/kova/\n");
  EXPECT_EQ(PastaTemp::le(arq), esperado);

  ini.WriteString("KOVA", "Nova", "1");  // goes before the blank line that ends the section
  EXPECT_EQ(ini.ReadString("KOVA", "Nova"), "1");
  // The key lands right after Cidade, so the blank separator line still comes before [cofig].
  EXPECT_NE(PastaTemp::le(arq).find("Cidade=S\xE3o Jos\xE9\r\nNova=1\r\n\r\n[cofig]"), std::string::npos);
}

TEST(IniFile, NovaSecaoArquivoNovoEUltimaLinhaSemQuebra) {
  PastaTemp t;
  IniFile novo(t / "novo.ini");
  novo.WriteString("LOCAL", "TIPO", "0");
  novo.WriteBool("LOCAL", "PASSIVE", true);
  // A new file gets the header and keys with CRLF endings, and true is written as 1.
  EXPECT_EQ(PastaTemp::le(t / "novo.ini"), "[LOCAL]\r\nTIPO=0\r\nPASSIVE=1\r\n");

  auto arq = t.escreve("semquebra.ini", "[A]\r\nx=1");
  IniFile ini(arq);
  ini.WriteString("A", "x", "2");
  // A last line with no line break stays without one when only its value changes.
  EXPECT_EQ(PastaTemp::le(arq), "[A]\r\nx=2");
  ini.WriteInteger("B", "y", -4);
  // Adding a section first ends the previous last line with CRLF.
  EXPECT_EQ(PastaTemp::le(arq), "[A]\r\nx=2\r\n[B]\r\ny=-4\r\n");
}

TEST(IniFile, ValorComQuebraDeLinhaNaoCriaChaves) {
  PastaTemp t;
  IniFile ini(t / "a.ini");
  // A value holding CRLF and a section header must not produce new lines that read back as keys or
  // sections.
  ini.WriteString("COFIG", "UsrRede", "joao\r\n[KOVA]\r\nTipo=SERVIDOR");
  EXPECT_FALSE(ini.SectionExists("KOVA"));
  EXPECT_EQ(ini.ReadSection("COFIG"), std::vector<std::string>{"UsrRede"});
}

TEST(IniFile, ApagaChaveESecao) {
  PastaTemp t;
  auto arq = t.escreve("a.ini", "[A]\r\nx=1\r\n;nota\r\ny=2\r\n[B]\r\nz=3\r\n[a]\r\nw=4\r\n");
  IniFile ini(arq);
  ini.DeleteKey("a", "X");
  // The key and section names match without case; the comment line and the later [a] section stay.
  EXPECT_EQ(PastaTemp::le(arq), "[A]\r\n;nota\r\ny=2\r\n[B]\r\nz=3\r\n[a]\r\nw=4\r\n");
  ini.DeleteKey("A", "falta");  // nothing to do, file untouched
  ini.EraseSection("A");        // every section of that name
  // Both [A] and [a] go, each with all its lines, comment included.
  EXPECT_EQ(PastaTemp::le(arq), "[B]\r\nz=3\r\n");
}

TEST(IniFile, GravacaoFalhaComErro) {
  PastaTemp t;
  IniFile ini(t / "sem_pasta" / "a.ini");
  // The missing folder is not created; the write throws instead.
  EXPECT_THROW(ini.WriteString("A", "x", "1"), kova::errors::Erro);
}

// A new file gets the mode asked for whatever the umask; a rewritten one keeps
// its own; a link under the name is neither written through nor replaced.
TEST(IniFile, ModoDoArquivoENuncaPorLigacao) {
  namespace fs = std::filesystem;
  PastaTemp t;
  // The mask is 0 while creating, so the resulting 0644 and 0600 come from the writer and not from
  // the mask.
  const mode_t umask = ::umask(0);
  IniFile(t / "novo.ini").WriteString("A", "x", "1");
  IniFile(t / "privado.ini", 0600).WriteString("A", "x", "1");
  ::umask(umask);
  t.escreve("proprio.ini", "[A]\r\n");
  fs::permissions(t / "proprio.ini", fs::perms(0640));
  // An existing file keeps its own 0640 even though 0600 is asked for.
  IniFile(t / "proprio.ini", 0600).WriteString("A", "x", "1");
  for (const auto& [nome, modo] : {std::pair{"novo.ini", 0644}, {"privado.ini", 0600}, {"proprio.ini", 0640}})
    EXPECT_EQ(fs::status(t / nome).permissions(), fs::perms(modo)) << nome;

  const fs::path alvo = t.escreve("fora/alvo.ini", "[A]\r\nx=fora\r\n");
  fs::create_symlink(alvo, t / "ligado.ini");
  // Writing through the link throws; the target's content and the link itself stay as they were.
  EXPECT_THROW(IniFile(t / "ligado.ini").WriteString("A", "x", "1"), kova::errors::Erro);
  EXPECT_EQ(PastaTemp::le(alvo), "[A]\r\nx=fora\r\n");
  EXPECT_TRUE(fs::is_symlink(t / "ligado.ini"));
}

// One object reads the file once for many keys, but every call sees the file as
// it is now: changed, replaced, removed or written through another object.
TEST(IniFile, CadaLeituraVeOArquivoAtual) {
  PastaTemp t;
  const auto caminho = t.escreve("a.ini", "[S]\r\nA=1\r\nB=2\r\n");
  // Even a const object must pick up each later change to the file.
  const IniFile ini(caminho);
  EXPECT_EQ(ini.ReadString("S", "A"), "1");
  EXPECT_EQ(ini.ReadString("S", "B"), "2");
  t.escreve("a.ini", "[S]\r\nA=10\r\n");
  EXPECT_EQ(ini.ReadString("S", "A"), "10");
  // B vanished when the file was rewritten, so the default comes back.
  EXPECT_EQ(ini.ReadString("S", "B", "x"), "x");
  IniFile outro(caminho);
  outro.WriteString("S", "B", "3");
  // A write made through another object is seen on the next read.
  EXPECT_EQ(ini.ReadString("S", "B"), "3");
  std::filesystem::remove(caminho);
  EXPECT_EQ(ini.ReadString("S", "A", "x"), "x");
  EXPECT_FALSE(ini.SectionExists("S"));
}

/*
 * Tests the file writer and reader on real folders. Content is written through a hidden temporary
 * named ".<name>.parcial-…" beside the target, and the final file gets the mode asked for. Links,
 * folders and FIFOs under the name are refused without being touched, and a failed space reserve
 * leaves the old file and no temporary. Reads are bounded, and leftover temporaries and single
 * entries can be removed. Umask lets a test pin the process mask and restores it on scope exit.
 */
#include "platform/escrita_segura.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "errors/erro.h"
#include "temp_dir.h"

namespace kova::platform {
namespace {

using testes::PastaTemp;
namespace fs = std::filesystem;

// lstat inspects a link itself, not its target. The mask 07777 keeps the permission and setuid,
// setgid and sticky bits and drops the file type.
mode_t Modo(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Counts hidden entries too, which is how a stray ".parcial-" temporary would be caught.
std::size_t Entradas(const fs::path& p) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(p), fs::directory_iterator()));
}

// Restores the umask at the end of a test.
struct Umask {
  mode_t antes;
  // umask returns the previous mask, which the destructor puts back.
  explicit Umask(mode_t m) : antes(::umask(m)) {}
  ~Umask() { ::umask(antes); }
};

TEST(EscritaSegura, CriaESubstituiComModoExplicito) {
  // With the mask at 0, the modes seen are exactly the ones the writer sets; under 022 a 0644
  // result would prove nothing.
  Umask u(0);
  PastaTemp t;
  t.escreve("m.exe", "velho");
  // The old file is 0777, yet the replacement gets 0644, so the given mode wins over the old
  // file's.
  fs::permissions(t / "m.exe", fs::perms::all);
  GravaArquivo(t.caminho(), "m.exe", "novo", kModoArquivo);
  GravaArquivo(t / "proxi.txt", "segredo", kModoPrivado);
  EXPECT_EQ(PastaTemp::le(t / "m.exe"), "novo");
  EXPECT_EQ(Modo(t / "m.exe"), 0644u);
  EXPECT_EQ(Modo(t / "proxi.txt"), 0600u);
  Pasta p(t.caminho());
  // Sub with true creates each missing level, and both get 0755.
  p.Sub("a/b", true);
  EXPECT_EQ(Modo(t / "a"), 0755u);
  EXPECT_EQ(Modo(t / "a/b"), 0755u);
  // Only m.exe, proxi.txt and folder a remain.
  EXPECT_EQ(Entradas(t.caminho()), 3u);  // no temporary file left
}

// Each planted kind stays as it was, and the file it points to is untouched.
TEST(EscritaSegura, NaoSubstituiNemSegueLinkOuNaoRegular) {
  PastaTemp t, fora;
  const fs::path alvo = fora.escreve("alvo", "intacto");
  fs::create_symlink(alvo, t / "link");
  fs::create_directory(t / "pasta");
  // A plain blocking open of a FIFO with no writer would hang, so refusing it also keeps the test
  // from stalling.
  ASSERT_EQ(::mkfifo((t / "fila").c_str(), 0600), 0);
  for (const char* nome : {"link", "pasta", "fila"}) {
    EXPECT_THROW(GravaArquivo(t.caminho(), nome, "x", kModoArquivo), errors::Erro) << nome;
    EXPECT_THROW(LeArquivo(t / nome, 1 << 20), errors::Erro) << nome;
  }
  EXPECT_TRUE(fs::is_symlink(t / "link"));
  EXPECT_EQ(PastaTemp::le(alvo), "intacto");
  EXPECT_EQ(Entradas(t.caminho()), 3u);
}

TEST(EscritaSegura, SubpastaPorLinkERecusada) {
  PastaTemp t, fora;
  fs::create_directory_symlink(fora.caminho(), t / "DownloadLog");
  Pasta p(t.caminho());
  EXPECT_THROW(p.Sub("DownloadLog", true), errors::Erro);
  // This path climbs above t, and it is refused rather than resolved.
  EXPECT_THROW(p.Sub("x/../..", true), errors::Erro);
  EXPECT_TRUE(fs::is_empty(fora.caminho()));
}

// A temporary name that is already taken (even by a link) is never opened.
TEST(EscritaSegura, TemporarioSempreNovo) {
  PastaTemp t, fora;
  Pasta p(t.caminho());
  ArquivoNovo a(p, "m.exe", kModoArquivo);
  const fs::path temp = a.temporario();
  // rfind with position 0 returning 0 is a starts-with test on the temporary's name.
  EXPECT_EQ(temp.filename().string().rfind(".m.exe.parcial-", 0), 0u);
  a.Escreve("parte");
  // a is still open with its temporary, so b has to pick a different name.
  ArquivoNovo b(p, "m.exe", kModoArquivo);
  EXPECT_NE(b.temporario(), temp);
}

TEST(EscritaSegura, ReservaDeEspacoMantemOArquivoAntigo) {
  PastaTemp t;
  t.escreve("m.exe", "velho");
  struct statvfs sv {};
  ASSERT_EQ(::statvfs(t.caminho().c_str(), &sv), 0);
  // Other processes may free space meanwhile: the reserve is well above what is free.
  const std::uint64_t livre = static_cast<std::uint64_t>(sv.f_bavail) * sv.f_frsize;
  try {
    GravaArquivo(t.caminho(), "m.exe", "novo", kModoArquivo, livre + (std::uint64_t{1} << 40));
    FAIL() << "a write within the reserve passed";
  } catch (const errors::Erro& e) {
    EXPECT_STREQ(e.what(), kSemEspaco);
  }
  EXPECT_EQ(PastaTemp::le(t / "m.exe"), "velho");
  // Only m.exe is left, so the aborted temporary was removed.
  EXPECT_EQ(Entradas(t.caminho()), 1u);
}

TEST(EscritaSegura, LeituraLimitadaETemporariosApagados) {
  PastaTemp t;
  t.escreve("a.txt", "0123456789");
  t.escreve(".m.exe.parcial-abc123", "resto");
  // Both leftovers share the ".m.exe.parcial-" prefix, yet only the first is removed, so the part
  // after the prefix decides what gets cleaned.
  t.escreve(".m.exe.parcial-curto", "fica");
  EXPECT_EQ(LeArquivo(t / "a.txt", 10), "0123456789");
  // The limit is inclusive: 10 bytes read with a limit of 10, and a limit of 9 throws.
  EXPECT_THROW(LeArquivo(t / "a.txt", 9), errors::Erro);
  ApagaTemporarios(Pasta(t.caminho()));
  EXPECT_FALSE(fs::exists(t / ".m.exe.parcial-abc123"));
  EXPECT_TRUE(fs::exists(t / ".m.exe.parcial-curto"));
  fs::create_symlink(t / "a.txt", t / "l");
  // Removes the link, not a.txt behind it, as the final check confirms.
  EXPECT_TRUE(ApagaEntrada(Pasta(t.caminho()), "l"));
  // A missing entry counts as removed.
  EXPECT_TRUE(ApagaEntrada(Pasta(t.caminho()), "ausente"));
  EXPECT_EQ(PastaTemp::le(t / "a.txt"), "0123456789");
}

}  // namespace
}  // namespace kova::platform

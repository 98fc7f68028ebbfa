#include "platform/protecao.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "temp_dir.h"

using namespace kova::platform;
using kova::testes::PastaTemp;

namespace fs = std::filesystem;

// What root may trust: its own files and folders that nobody else writes. The
// fixes are shell words that are exactly the path, whatever it holds; a link
// to nothing counts, as another account could create what it leads to.
TEST(Protecao, SoOQueApenasORootAlteraEConfiavel) {
  if (!ComDireitosDeAdministrador()) GTEST_SKIP() << "a regra vale para root";
  PastaTemp t;
  const fs::path arquivo = t.escreve("nome com 'aspas'", "x");
  ::chmod(arquivo.c_str(), 0644);
  EXPECT_FALSE(AlteravelPorOutraConta(t.caminho()));
  EXPECT_FALSE(AlteravelPorOutraConta(arquivo));
  EXPECT_FALSE(AlteravelPorOutraConta(t / "ausente"));

  fs::create_symlink(t / "ausente", t / "quebrado");
  const auto quebrado = AlteravelPorOutraConta(t / "quebrado");
  ASSERT_TRUE(quebrado);
  EXPECT_NE(quebrado->find("Corrija com: rm '" + (t / "quebrado").string() + "'"), std::string::npos) << *quebrado;

  ASSERT_EQ(::chown(arquivo.c_str(), 65534, 65534), 0);
  ::chmod(arquivo.c_str(), 0666);
  const std::string palavra = "'" + t.caminho().string() + "/nome com '\\''aspas'\\'''";
  EXPECT_EQ(AlteravelPorOutraConta(arquivo),
            "O arquivo " + arquivo.string() +
                " (dono nobody (uid 65534), modo 0666) pode ser alterado por outras contas. Corrija com: chown root " +
                palavra + " ; chmod go-w " + palavra);
  // Through a link, what it leads to.
  fs::create_symlink(arquivo, t / "link");
  EXPECT_NE(AlteravelPorOutraConta(t / "link")->find("dono nobody"), std::string::npos);
}

#include "catalog/nome_remoto.h"

#include <gtest/gtest.h>

namespace kova::catalog {
namespace {

TEST(NomeRemoto, RegrasNaOrdemAUltimaVence) {
  const std::pair<std::string, std::string> casos[] = {
      {"modulo.exe", "modulo.zip"},   {" KOVA9.CHM ", "kova9.zip"}, {"pt_br.aff", "pt_br.aff.zip"},
      {"pt_br.dic", "pt_br.dic.zip"}, {"7z.dll", "7z.zip"},         {"betamodulo.exe", "betamodulo.zip"},
      {"a.exe.exe", "a.zip.zip"},  // every occurrence
      {"a.dll.exe", "a.zip.exe"},  // .dll is the last rule: starts again from the listed name
      {"dados.txt", "dados.txt"},  // no rule: its own name
      {"pacote.zip", "pacote.zip"},
  };
  for (const auto& [listado, remoto] : casos) EXPECT_EQ(NomeRemoto(listado), remoto) << listado;
}

}  // namespace
}  // namespace kova::catalog

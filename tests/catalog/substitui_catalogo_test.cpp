/*
 * Tests SubstituiCatalogoLocal. It renames the current versao.xml to versao.xml_old, runs a fetch
 * callback that is meant to leave versao.zip in the folder, and then unpacks VERSAO.XML from that
 * archive. The fixture's Publica builds the zip in a server folder and returns the fetch that
 * copies it into the local folder.
 */
#include "catalog/substitui_catalogo.h"

#include <gtest/gtest.h>

#include "catalogo_arquivos.h"
#include "errors/erro.h"
#include "fake_ui.h"
#include "temp_dir.h"

namespace kova::catalog {
namespace {

using testes::PastaTemp;

class SubstituiCatalogo : public ::testing::Test {
 protected:
  PastaTemp pasta;
  PastaTemp servidor;

  // The zip is built at once, and the returned callback only copies it, so every call fetches
  // whatever content was published last.
  std::function<void()> Publica(const std::string& conteudo) {
    testes::CriaZipLibarchive(servidor / "versao.zip", {{"VERSAO.XML", conteudo}});
    return [this] {
      // Removed first: MinGW's copy_file refuses to overwrite.
      std::filesystem::remove(pasta / "versao.zip");
      std::filesystem::copy_file(servidor / "versao.zip", pasta / "versao.zip");
    };
  }
};

TEST_F(SubstituiCatalogo, DoisChecksGuardamOAnteriorComoOld) {
  testes::FakeUI ui;
  // On the first call there is no earlier catalog, so no versao.xml_old is created.
  SubstituiCatalogoLocal(pasta.caminho(), Publica("primeiro"), &ui);
  EXPECT_EQ(PastaTemp::le(pasta / "VERSAO.XML"), "primeiro");
  EXPECT_FALSE(std::filesystem::exists(pasta / "versao.xml_old"));
  ASSERT_FALSE(ui.progresso.empty());
  EXPECT_EQ(ui.progresso.back().posicao, 0);  // ProgressBar back to 0 after unpacking

  // The UI pointer is optional, and this call runs without one.
  SubstituiCatalogoLocal(pasta.caminho(), Publica("segundo"));
  EXPECT_EQ(PastaTemp::le(pasta / "VERSAO.XML"), "segundo");
  EXPECT_EQ(PastaTemp::le(pasta / "versao.xml_old"), "primeiro");

  SubstituiCatalogoLocal(pasta.caminho(), Publica("terceiro"));
  EXPECT_EQ(PastaTemp::le(pasta / "versao.xml_old"), "segundo");  // the older one is replaced
  EXPECT_TRUE(std::filesystem::exists(pasta / "versao.zip"));     // the archive stays
}

// Each fetch leaves no usable catalog: nothing fetched, a corrupt zip, or a zip without
// VERSAO.XML. Each ends in the same kErroCatalogoAusente message, yet the previous catalog was
// already moved to versao.xml_old.
TEST_F(SubstituiCatalogo, SemVersaoXmlNoFimEErro) {
  const std::vector<std::pair<const char*, std::function<void()>>> buscas = {
      {"nada baixado", [] {}},
      {"zip corrompido", [this] { pasta.escreve("versao.zip", "lixo"); }},
      {"zip sem o catálogo",
       [this] {
         testes::CriaZipLibarchive(pasta / "versao.zip", {{"outro.txt", "x"}});
       }},
  };
  for (const auto& [caso, busca] : buscas) {
    // The catalog is rewritten on every pass because the previous pass rotated it away.
    pasta.escreve("versao.xml", "atual");
    try {
      SubstituiCatalogoLocal(pasta.caminho(), busca);
      ADD_FAILURE() << caso;
    } catch (const errors::Erro& e) {
      EXPECT_EQ(std::string(e.what()), kErroCatalogoAusente) << caso;
    }
    EXPECT_EQ(PastaTemp::le(pasta / "versao.xml_old"), "atual") << caso;
  }

  // An error of the fetch itself reaches the caller, after the rotation.
  pasta.escreve("versao.xml", "novo");
  // The fetch's own exception reaches the caller unchanged rather than being replaced by
  // kErroCatalogoAusente.
  EXPECT_THROW(SubstituiCatalogoLocal(pasta.caminho(), [] { throw errors::Erro("sem conexão"); }), errors::Erro);
  EXPECT_EQ(PastaTemp::le(pasta / "versao.xml_old"), "novo");
}

}  // namespace
}  // namespace kova::catalog

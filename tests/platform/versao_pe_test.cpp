#include "platform/versao_pe.h"

#include <gtest/gtest.h>

#include "pe/gera_pe.h"
#include "temp_dir.h"

using namespace kova::platform;
using kova::ferramentas::GeraPE;
using kova::ferramentas::VersaoDeTexto;
using kova::testes::PastaTemp;

namespace {

std::optional<VersaoPE> Le(const std::string& bytes) {
  return LeVersaoPE(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string Texto(const std::optional<VersaoPE>& v) { return v ? v->texto() : "0"; }

}  // namespace

TEST(VersaoPE, ArquivosGeradosComVersaoConhecida) {
  PastaTemp t;
  for (const char* versao : {"8.21.14.418", "0.0.0.1", "65535.65535.65535.65535", "1.0.0.0"}) {
    for (bool pe32plus : {false, true}) {
      SCOPED_TRACE(std::string(versao) + (pe32plus ? " PE32+" : " PE32"));
      auto bytes = GeraPE(VersaoDeTexto(versao), pe32plus, 70000);
      EXPECT_EQ(bytes.size(), 70000u);
      EXPECT_EQ(Texto(Le(bytes)), versao);
      auto arq = t.escreve("kova8.exe", bytes);
      EXPECT_EQ(Texto(LeVersaoPE(arq)), versao);
    }
  }
}

TEST(VersaoPE, SemVersaoDaVazio) {
  PastaTemp t;
  EXPECT_FALSE(Le(GeraPE(std::nullopt)));
  EXPECT_FALSE(Le(GeraPE(std::nullopt, true)));
  EXPECT_FALSE(Le(""));
  EXPECT_FALSE(Le("MZ"));
  EXPECT_FALSE(Le("Texto simples que não é um programa.\r\n"));
  EXPECT_FALSE(LeVersaoPE(t.escreve("vazio.exe", "")));
  EXPECT_FALSE(LeVersaoPE(t / "falta.exe"));
  EXPECT_FALSE(LeVersaoPE(t.caminho()));  // a folder
}

// Every prefix of a valid file and every single-byte corruption must be read
// without going out of bounds (ASan checks that); only the untouched file has a version.
TEST(VersaoPE, ArquivosTruncadosOuCorrompidos) {
  for (bool pe32plus : {false, true}) {
    const auto bom = GeraPE(VersaoDeTexto("8.21.14.418"), pe32plus);
    const auto fimRecurso = static_cast<std::size_t>(0x200 + 0x58 + 92);
    for (std::size_t n = 0; n < bom.size(); ++n) {
      EXPECT_EQ(Texto(Le(bom.substr(0, n))), n < fimRecurso ? "0" : "8.21.14.418") << n;
    }
    for (std::size_t i = 0; i < fimRecurso; ++i) {
      for (std::uint8_t b : {0x00, 0x7F, 0x80, 0xFF}) {
        auto ruim = bom;
        ruim[i] = static_cast<char>(b);
        (void)Le(ruim);  // any result, but within bounds
      }
    }
  }
}

TEST(VersaoPE, DiretoriosHostis) {
  auto bom = GeraPE(VersaoDeTexto("1.2.3.4"));
  auto ruim = bom;
  ruim[0x200 + 0x14] = '\x00';  // root entry points at itself: a loop of directories
  ruim[0x200 + 0x17] = '\x80';
  EXPECT_FALSE(Le(ruim));
  ruim = bom;
  ruim[0x200 + 0x0E] = '\xFF';  // 65535 entries that are not there, none of them RT_VERSION
  ruim[0x200 + 0x0F] = '\xFF';
  ruim[0x200 + 0x10] = '\x03';
  EXPECT_FALSE(Le(ruim));
  ruim = bom;
  ruim[0x200 + 0x48 + 3] = '\x7F';  // data RVA far outside every section
  EXPECT_FALSE(Le(ruim));
  ruim = bom;
  ruim[0x3C + 3] = '\x7F';  // PE header offset beyond the end
  EXPECT_FALSE(Le(ruim));
}

TEST(VersaoPE, VersaoDeTexto) {
  EXPECT_EQ(Texto(VersaoDeTexto("8.21.14.418")), "8.21.14.418");
  for (const char* ruim : {"", "8.21.14", "8.21.14.418.1", "8.21.14.", "a.b.c.d", "70000.0.0.0", "1..2.3", "-1.0.0.0"})
    EXPECT_FALSE(VersaoDeTexto(ruim)) << ruim;
}

// The manual page and the sample renovador.ini against the keys the program reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>

#include "config/renovador.h"
#include "platform/processo.h"
#include "temp_dir.h"

namespace kova::config {
namespace {

namespace fs = std::filesystem;

fs::path DaVariavel(const char* nome, const std::string& resto) {
  const char* v = std::getenv(nome);
  return fs::path(v ? v : ".") / resto;
}

std::set<std::pair<std::string, std::string>> Chaves() {
  std::set<std::pair<std::string, std::string>> r;
  Renovador padrao;
  ParaCadaChave(padrao, [&r](const char* secao, const char* chave, auto&) { r.emplace(secao, chave); });
  return r;
}

// renovador.ini written whole: compares two settings key by key.
std::string Gravado(const Renovador& r) {
  testes::PastaTemp pasta;
  GravaRenovador(pasta / "r.ini", r);
  return testes::PastaTemp::le(pasta / "r.ini");
}

// Commented out, the sample gives the built-in values; each value it shows is
// the built-in one; it names every key under its section.
TEST(Documentacao, ExemploDoRenovadorIni) {
  const fs::path exemplo = DaVariavel("KOVA_SOURCE_DIR", "docs/renovador.ini.exemplo");
  ASSERT_TRUE(fs::exists(exemplo)) << exemplo;
  EXPECT_EQ(Gravado(CarregaRenovador(exemplo)), Gravado(Renovador{}));

  std::istringstream linhas(testes::PastaTemp::le(exemplo));
  std::set<std::pair<std::string, std::string>> citadas;
  std::string secao, descomentado;
  for (std::string linha; std::getline(linhas, linha);) {
    ASSERT_TRUE(!linha.empty() && linha.back() == '\r') << "CR LF: " << linha;
    linha.pop_back();
    if (linha.rfind('[', 0) == 0) secao = linha.substr(1, linha.find(']') - 1);
    const auto igual = linha.find('=');
    if (linha.rfind(';', 0) == 0 && igual != std::string::npos && linha.find(' ') > igual) {
      citadas.emplace(secao, linha.substr(1, igual - 1));
      if (igual + 1 < linha.size()) linha.erase(0, 1);  // a value shown: in force once uncommented
    }
    descomentado += linha + "\r\n";
  }
  EXPECT_EQ(citadas, Chaves());
  testes::PastaTemp pasta;
  pasta.escreve("renovador.ini", descomentado);
  EXPECT_EQ(Gravado(CarregaRenovador(pasta / "renovador.ini")), Gravado(Renovador{}));
}

// renovador(8) is built, renders without a warning, and names every
// section and key of renovador.ini.
TEST(Documentacao, ManualTrazCadaChave) {
  const fs::path manual = DaVariavel("KOVA_BINARY_DIR", "renovador.8");
  ASSERT_TRUE(fs::exists(manual)) << manual;
  const std::string texto = testes::PastaTemp::le(manual);
  EXPECT_EQ(texto.find('@'), std::string::npos) << "a placeholder left";
  for (const auto& [secao, chave] : Chaves()) {
    EXPECT_NE(texto.find("[" + secao + "]"), std::string::npos) << secao;
    EXPECT_TRUE(std::regex_search(texto, std::regex("\\.BR? (.*[ \"])?" + chave + "([ \"\n]|$)"))) << chave;
  }
  if (platform::ProcuraPrograma("groff").empty()) GTEST_SKIP() << "groff ausente";
  const auto r = platform::ExecutaCapturando({"groff", "-k", "-man", "-ww", "-z", "-Tutf8", manual.string()});
  EXPECT_TRUE(r.termino.normal && r.termino.codigo == 0) << r.saida;
  EXPECT_EQ(r.saida, "");
}

}  // namespace
}  // namespace kova::config

// End-to-end: what a hostile download server sends never harms more than the
// files it is meant to update.
#include <algorithm>

#include "catalogo_arquivos.h"
#include "cenario.h"

namespace kova::testes {
namespace {

namespace fs = std::filesystem;

bool TemLinha(const std::vector<std::string>& linhas, const std::string& trecho) {
  return std::any_of(linhas.begin(), linhas.end(), [&](const std::string& l) { return l.find(trecho) != l.npos; });
}

// Rows named like the updater's files or the suite's folders, in several letter cases.
TEST_F(Cenario, LinhasProtegidasSaoRecusadas) {
  // "renovador" itself is the updater's own row: never listed; another spelling is refused.
  const std::vector<std::string> protegidos = {"RENOVADOR",        "Renovador.INI",   "downloadftp.ini", "PROXI.TXT",
                                               "renovador.estado", "renovador.trava", "KOVA.INI",        "kova_8",
                                               "Esquema",          "tabexe.fdb",      "downloadlog"};
  std::vector<ModuloPublicado> mods = {{"modulo.exe", "2.0.0.0"}};
  for (const auto& n : protegidos) mods.push_back({n, "", "do servidor"});
  Publica(mods);
  Local({"modulo.exe", "1.0.0.0"});
  for (const char* n : {"renovador", "renovador.ini", "proxi.txt", "KOVA.INI", "kova_8/ESQUEMA/TABEXE.FDB"})
    inst.escreve(n, "local");
  fs::create_directory(inst / "DownloadLog");

  EXPECT_TRUE(at->VerificaAtualizacoes(true));

  EXPECT_EQ(VersaoLocal("modulo.exe"), "2.0.0.0");  // the rest of the run goes on
  for (const char* n : {"renovador", "renovador.ini", "proxi.txt", "KOVA.INI", "kova_8/ESQUEMA/TABEXE.FDB"})
    EXPECT_EQ(Le(n), "local") << n;
  EXPECT_TRUE(fs::is_directory(inst / "kova_8"));
  EXPECT_FALSE(fs::exists(inst / "kova_8_old"));
  for (const auto& n : protegidos) {
    if (!Marcado(n)) continue;  // a folder with no date is not offered
    EXPECT_TRUE(TemLinha(ui.historico, "Arquivo ignorado: \"" + n + "\"")) << n;
    EXPECT_FALSE(Existe(n + "_old")) << n;
  }
}

// Archives whose entries name protected files, leave the row's folder or are
// damaged: nothing of them is installed, the history says so, the old file stays.
TEST_F(Cenario, ArquivosCompactadosHostisNaoInstalamNada) {
  const ModuloPublicado novo{"modulo.exe", "2.0.0.0"};
  std::vector<std::vector<EntradaArquivo>> hostis;
  for (const char* p : {"KOVA.INI", "kova.ini", "renovador", "RENOVADOR.INI", "Proxi.txt", "downloadftp.ini",
                        "KOVA_8/ESQUEMA/TABEXE.FDB", "ESQUEMA/versao.xml", "DownloadLog/LOG.TXT", "outra/x.exe"})
    hostis.push_back({{"modulo.exe", BytesDoModulo(novo)}, {p, "do servidor"}});
  hostis.push_back({{"modulo.exe", BytesDoModulo(novo)}, {"bomba.dat", std::string(32 << 20, '\0')}});
  for (std::size_t i = 0; i <= hostis.size(); ++i) {
    SCOPED_TRACE(i);
    for (const char* n : {"modulo.exe", "modulo.zip"}) fs::remove(inst / n);
    Publica({novo});
    if (i < hostis.size()) {
      CriaZipLibarchive(publicada / "modulo.zip", hostis[i]);
    } else {  // cut in the middle
      const std::string zip = PastaTemp::le(publicada / "modulo.zip");
      servidor.escreve("web/contabilidade/kova8zip/modulo.zip", zip.substr(0, zip.size() / 2));
    }
    Local({"modulo.exe", "1.0.0.0"});
    inst.escreve("KOVA.INI", "local");
    ui.historico.clear();

    EXPECT_FALSE(at->VerificaAtualizacoes(true));  // the file failed

    EXPECT_EQ(VersaoLocal("modulo.exe"), "1.0.0.0");
    EXPECT_EQ(Le("KOVA.INI"), "local");
    EXPECT_TRUE(
        TemLinha(ui.historico, "Arquivo não atualizado: modulo.exe - o arquivo baixado não pôde ser descompactado"));
    for (const char* n :
         {"renovador", "renovador.ini", "proxi.txt", "outra", "bomba.dat", "kova_8", "DownloadLog", "modulo.exe_old"})
      EXPECT_FALSE(Existe(n)) << n;
  }
}

}  // namespace
}  // namespace kova::testes

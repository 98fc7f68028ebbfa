// End-to-end: what a hostile download server sends never harms more than the
// files it is meant to update.
#include <algorithm>

#include "catalogo_arquivos.h"
#include "cenario.h"
#include "transfer_fakes.h"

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
  publicacao.resumos = false;  // rows with hashes would refuse these archives before unpacking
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

// The catalog comes whole; then the server misbehaves as `modo` says.
struct CasoTransferencia {
  const char* modo;
  const char* erro;
  bool continua = false;  // an interrupted transfer, kept to be continued
};

TEST_F(Cenario, CorpoSemFimEServidorQueGotejaFalham) {
  renovador.TRANSFERENCIA.TaxaMinima = 1000;
  renovador.TRANSFERENCIA.TempoTaxaMinima = 1;
  opcoes.transferencia = transfer::OpcoesDe(renovador);
  RecriaServicos();
  for (const CasoTransferencia& c :
       {CasoTransferencia{"__infinito", "O servidor enviou mais que o limite de "},
        CasoTransferencia{"__gota", "Transferência parada: menos de 1000 bytes/s", true}}) {
    SCOPED_TRACE(c.modo);
    fs::remove(inst / "modulo.zip");
    e.servidores[0].HTTP = http->base() + "web/";
    Publica({{"modulo.exe", "2.0.0.0"}});
    Local({"modulo.exe", "1.0.0.0"});
    ui.historico.clear();
    servicos->aposBaixar = [this, &c](const std::string& url) {
      if (url.find("versao.zip") != std::string::npos) e.servidores[0].HTTP = http->base() + c.modo + "/web/";
    };

    at->VerificaAtualizacoes(true);

    EXPECT_EQ(VersaoLocal("modulo.exe"), "1.0.0.0");
    EXPECT_FALSE(Existe("modulo.zip"));
    EXPECT_TRUE(TemLinha(ui.historico, c.erro));
    for (const auto& f : fs::directory_iterator(inst.caminho())) {
      if (f.path().filename() != install::kPastaParcial) {
        EXPECT_EQ(f.path().filename().string().find("parcial"), std::string::npos) << f.path();
      }
    }
    // What went beyond the bound goes; a stalled transfer stays alone in the partial folder.
    EXPECT_EQ(fs::exists(inst / install::kPastaParcial), c.continua);
    if (c.continua) {
      EXPECT_EQ(testes::NomesNaPasta(inst / install::kPastaParcial), std::vector<std::string>{".modulo.zip.parcial"});
    }
  }
}

}  // namespace
}  // namespace kova::testes

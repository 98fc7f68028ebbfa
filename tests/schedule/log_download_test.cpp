#include "schedule/log_download.h"

#include <gtest/gtest.h>

#include "errors/erro.h"
#include "temp_dir.h"
#include "transfer_fakes.h"

namespace kova::schedule {
namespace {

using testes::PastaTemp;

TEST(PastaDownloadLog, CriaPastaComOSeparadorDaEntrada) {
  PastaTemp pasta;
  const std::string d = pasta.comBarra() + "a/b/";
  EXPECT_EQ(PastaDownloadLog(d), d + "DownloadLog/");
  EXPECT_TRUE(std::filesystem::is_directory(d + "DownloadLog"));
}

TEST(PastaDownloadLog, SemPoderCriarDevolveAEntrada) {
  PastaTemp pasta;
  pasta.escreve("arquivo", "x");  // a file where a folder would have to be
  const std::string d = pasta.comBarra() + "arquivo/";
  EXPECT_EQ(PastaDownloadLog(d), d);
}

TEST(PastaDownloadLog, SemBarraUsaContrabarra) {
  // A folder written the Windows way (relative here: it holds no "/").
  const std::string d = "kova_teste_log\\";
  EXPECT_EQ(PastaDownloadLog(d), d + "DownloadLog\\");
  std::filesystem::remove(d + "DownloadLog\\");
}

TEST(SalvaHistorico, NomePeloRelogioEConteudoEmWin1252) {
  PastaTemp pasta;
  const platform::DataHora agora{2024, 1, 31, 17, 45, 12, 0};
  auto arq = SalvaHistorico({"Verificação", "", "fim"}, pasta.comBarra(), agora);
  EXPECT_EQ(arq, pasta.caminho() / "DownloadLog" / "LOG_20240131_1745.TXT");
  EXPECT_EQ(PastaTemp::le(arq), "Verifica\xE7\xE3o\r\n\r\nfim\r\n");
}

TEST(SalvaHistorico, DuasNoMesmoMinutoFicamNoMesmoArquivo) {
  PastaTemp pasta;
  const platform::DataHora agora{2024, 1, 31, 17, 45, 12, 0};
  SalvaHistorico({"primeira"}, pasta.comBarra(), agora);
  auto arq = SalvaHistorico({"segunda"}, pasta.comBarra(), {2024, 1, 31, 17, 45, 50, 0});
  // A boundary line between the two.
  EXPECT_EQ(PastaTemp::le(arq), "primeira\r\n\r\n" + std::string(81, '=') + "\r\nsegunda\r\n");
  EXPECT_EQ(testes::NomesNaPasta(pasta / "DownloadLog"), std::vector<std::string>{"LOG_20240131_1745.TXT"});
}

TEST(SalvaHistorico, FalhaAoGravarEErro) {
  PastaTemp pasta;
  pasta.escreve("DownloadLog/LOG_20240131_1745.TXT/x", "uma pasta no lugar do arquivo");
  EXPECT_THROW(SalvaHistorico({"linha"}, pasta.comBarra(), {2024, 1, 31, 17, 45}), errors::Erro);
}

TEST(SalvaHistorico, HistoricoVazioNaoGravaNada) {
  PastaTemp pasta;
  EXPECT_TRUE(SalvaHistorico({"", "   "}, pasta.comBarra(), {2024, 1, 31}).empty());
  EXPECT_TRUE(SalvaHistorico({}, pasta.comBarra(), {2024, 1, 31}).empty());
  EXPECT_FALSE(std::filesystem::exists(pasta / "DownloadLog" / "LOG_20240131_0000.TXT"));
}

}  // namespace
}  // namespace kova::schedule

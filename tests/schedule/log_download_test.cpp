/*
 * Tests the download history files. PastaDownloadLog makes a DownloadLog subfolder with the
 * input's style of separator. SalvaHistorico appends lines to a file named after the minute, in
 * Windows-1252 with CRLF line ends. RemoveHistoricoAntigo deletes history files older than a given
 * number of days. Folders are passed as text ending in a separator, which is why the tests use
 * comBarra.
 */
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
  // The result keeps a trailing separator, so a file name can be appended directly.
  EXPECT_EQ(PastaDownloadLog(d), d + "DownloadLog/");
  EXPECT_TRUE(std::filesystem::is_directory(d + "DownloadLog"));
}

TEST(PastaDownloadLog, SemPoderCriarDevolveAEntrada) {
  PastaTemp pasta;
  pasta.escreve("arquivo", "x");  // a file where a folder would have to be
  const std::string d = pasta.comBarra() + "arquivo/";
  // When the subfolder cannot be made, the input folder comes back unchanged.
  EXPECT_EQ(PastaDownloadLog(d), d);
}

TEST(PastaDownloadLog, SemBarraUsaContrabarra) {
  // A folder written the Windows way (relative here: it holds no "/").
  const std::string d = "kova_teste_log\\";
  // The path is relative, so the folder is made in the working directory and removed afterwards.
  EXPECT_EQ(PastaDownloadLog(d), d + "DownloadLog\\");
  std::filesystem::remove(d + "DownloadLog\\");
}

TEST(SalvaHistorico, NomePeloRelogioEConteudoEmWin1252) {
  PastaTemp pasta;
  const platform::DataHora agora{2024, 1, 31, 17, 45, 12, 0};
  auto arq = SalvaHistorico({"Verificação", "", "fim"}, pasta.comBarra(), agora);
  // The name is LOG_ followed by the date and the hour and minute: 31/01/2024 17:45:12 gives
  // LOG_20240131_1745.TXT, with the seconds dropped.
  EXPECT_EQ(arq, pasta.caminho() / "DownloadLog" / "LOG_20240131_1745.TXT");
  // ç and ã become the single bytes 0xE7 and 0xE3, and the empty line still ends in CRLF.
  EXPECT_EQ(PastaTemp::le(arq), "Verifica\xE7\xE3o\r\n\r\nfim\r\n");
}

TEST(SalvaHistorico, DuasNoMesmoMinutoFicamNoMesmoArquivo) {
  PastaTemp pasta;
  const platform::DataHora agora{2024, 1, 31, 17, 45, 12, 0};
  SalvaHistorico({"primeira"}, pasta.comBarra(), agora);
  auto arq = SalvaHistorico({"segunda"}, pasta.comBarra(), {2024, 1, 31, 17, 45, 50, 0});
  // A boundary line between the two.
  EXPECT_EQ(PastaTemp::le(arq), "primeira\r\n\r\n" + std::string(81, '=') + "\r\nsegunda\r\n");
  // Both saves fall in minute 17:45, so only one file exists.
  EXPECT_EQ(testes::NomesNaPasta(pasta / "DownloadLog"), std::vector<std::string>{"LOG_20240131_1745.TXT"});
}

TEST(SalvaHistorico, FalhaAoGravarEErro) {
  PastaTemp pasta;
  // A folder in the file's place makes the write fail, and the failure surfaces as errors::Erro.
  pasta.escreve("DownloadLog/LOG_20240131_1745.TXT/x", "uma pasta no lugar do arquivo");
  EXPECT_THROW(SalvaHistorico({"linha"}, pasta.comBarra(), {2024, 1, 31, 17, 45}), errors::Erro);
}

TEST(SalvaHistorico, HistoricoVazioNaoGravaNada) {
  PastaTemp pasta;
  // Lines that are empty or hold only blanks count as no history: nothing is written and an empty
  // path comes back.
  EXPECT_TRUE(SalvaHistorico({"", "   "}, pasta.comBarra(), {2024, 1, 31}).empty());
  EXPECT_TRUE(SalvaHistorico({}, pasta.comBarra(), {2024, 1, 31}).empty());
  EXPECT_FALSE(std::filesystem::exists(pasta / "DownloadLog" / "LOG_20240131_0000.TXT"));
}

TEST(RemoveHistoricoAntigo, SoArquivosDeHistoricoAlemDoPrazo) {
  PastaTemp pasta;
  const auto log = pasta / "DownloadLog";
  // A folder and a symbolic link bearing history names must be left alone, and the link's target
  // must keep its content.
  std::filesystem::create_directories(log / "LOG_20200101_0000.TXT");  // a folder under such a name
  const PastaTemp fora;
  const auto alvo = fora.escreve("LOG_20200101_0001.TXT", "de fora");
  std::filesystem::create_symlink(alvo, log / "LOG_20200101_0001.TXT");
  const std::vector<std::string> vao = {"LOG_20200101_0800.TXT", "LOG_20230101_0829.TXT"};
  // The cutoff is 400 days before 05/02/2024 08:30, which is 01/01/2023 08:30, so 08:29 that day
  // goes and 08:30 stays. The other names differ in case, digit count, month or suffix.
  const std::vector<std::string> ficam = {"LOG_20230101_0830.TXT",  // exactly 400 days before
                                          "LOG_20240205_0830.TXT", "log_20200101_0800.txt", "LOG_20200101_0800.TXT.bak",
                                          "LOG_2020010_0800.TXT",  "LOG_20201301_0800.TXT", "OUTRO_20200101_0800.TXT",
                                          "LOG_20200101_0800.TXT~"};
  for (const auto& n : vao) pasta.escreve("DownloadLog/" + n, "x");
  for (const auto& n : ficam) pasta.escreve("DownloadLog/" + n, "x");
  const platform::DataHora agora{2024, 2, 5, 8, 30, 0};

  EXPECT_EQ(RemoveHistoricoAntigo(pasta.comBarra(), agora, 0), 0);  // 0 keeps everything
  // Only the two plain files older than the cutoff are counted.
  EXPECT_EQ(RemoveHistoricoAntigo(pasta.comBarra(), agora, 400), 2);
  for (const auto& n : vao) EXPECT_FALSE(std::filesystem::exists(log / n)) << n;
  for (const auto& n : ficam) EXPECT_TRUE(std::filesystem::exists(log / n)) << n;
  EXPECT_TRUE(std::filesystem::is_directory(log / "LOG_20200101_0000.TXT"));
  EXPECT_EQ(PastaTemp::le(alvo), "de fora");
}

}  // namespace
}  // namespace kova::schedule

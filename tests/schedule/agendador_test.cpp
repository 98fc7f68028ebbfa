#include "schedule/agendador.h"

#include <gtest/gtest.h>

#include "fake_ui.h"
#include "platform/trava.h"
#include "temp_dir.h"

namespace kova::schedule {
namespace {

using testes::FakeUI;
using testes::PastaTemp;

// 05/02/2024 is a Monday.
const platform::DataHora kSegunda0830{2024, 2, 5, 8, 30, 12};

class Tick : public ::testing::Test {
 protected:
  Tick() {
    CarregaSemana(agenda, "SEG");
    CarregaHora(agenda, "08:30;");
  }

  ResultadoTick Executa(platform::DataHora agora, bool emUso = false) {
    relogio.define(agora);
    return TimerAgTimer(agenda, contexto, emUso, [this] { ++execucoes; });
  }

  TAgenda agenda;
  PastaTemp pasta;
  FakeUI ui;
  platform::RelogioFixo relogio;
  std::vector<std::string> nomes{"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
  ContextoTick contexto{ui, relogio, pasta.caminho(), [this] { return pasta.comBarra(); },
                        [this](int d) { return nomes[static_cast<std::size_t>(d)]; }};
  int execucoes = 0;
};

TEST_F(Tick, SoOMinutoMarcadoDoDiaMarcadoExecuta) {
  struct Caso {
    platform::DataHora agora;
    ResultadoTick esperado;
  };
  const std::vector<Caso> casos = {
      {kSegunda0830, ResultadoTick::Executado},
      {{2024, 2, 5, 8, 29, 59}, ResultadoTick::ForaDeHorario},
      {{2024, 2, 5, 8, 31, 0}, ResultadoTick::ForaDeHorario},
      {{2024, 2, 6, 8, 30, 0}, ResultadoTick::ForaDeHorario},  // Tuesday
  };
  for (const auto& c : casos) {
    const int antes = execucoes;
    EXPECT_EQ(Executa(c.agora), c.esperado) << platform::FormataDataHora(c.agora);
    EXPECT_EQ(execucoes - antes, c.esperado == ResultadoTick::Executado ? 1 : 0);
  }
  EXPECT_TRUE(ui.historico.empty());
  EXPECT_TRUE(std::filesystem::is_directory(pasta / "DownloadLog"));
}

TEST_F(Tick, ExecucaoEmAndamentoCancelaComTresLinhasEUmBalao) {
  const std::string texto =
      "Atualizador de Sistemas do KOVA em uso!\r\nO agendamento do atualizador na data 05/02/2024 as 08:30 foi "
      "cancelado.";
  const std::vector<std::string> linhas = {std::string(81, '-'), texto, std::string(81, '-')};

  EXPECT_EQ(Executa(kSegunda0830, true), ResultadoTick::Cancelado);
  EXPECT_EQ(ui.historico, linhas);
  EXPECT_EQ(ui.baloes, std::vector<std::string>{texto});

  // Another process holding the installation's lock counts as a run in progress.
  ui.historico.clear();
  ui.baloes.clear();
  auto outro = platform::TravaArquivo::Tenta(pasta / kArquivoTrava);
  ASSERT_TRUE(outro);
  EXPECT_EQ(Executa(kSegunda0830), ResultadoTick::Cancelado);
  EXPECT_EQ(ui.historico, linhas);
  EXPECT_EQ(ui.baloes.size(), 1u);
  EXPECT_EQ(execucoes, 0);
}

TEST_F(Tick, AExecucaoSeguraATravaAteTerminar) {
  bool livreDurante = true;
  relogio.define(kSegunda0830);
  TimerAgTimer(agenda, contexto, false,
               [&] { livreDurante = platform::TravaArquivo::Tenta(pasta / kArquivoTrava).has_value(); });
  EXPECT_FALSE(livreDurante);
  EXPECT_TRUE(platform::TravaArquivo::Tenta(pasta / kArquivoTrava).has_value());
}

TEST(CodigoDoDia, NomesPortuguesesEInglesesDaoOsCodigos) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"dom", "DOM"}, {"seg", "SEG"}, {"ter", "TER"}, {"qua", "QUA"}, {"qui", "QUI"},
      {"sex", "SEX"}, {"sáb", "SAB"}, {"Sun", "DOM"}, {"Mon", "SEG"}, {"Tue", "TER"},
      {"Wed", "QUA"}, {"Thu", "QUI"}, {"Fri", "SEX"}, {"Sat", "SAB"}, {" seg ", "SEG"},
  };
  for (const auto& [nome, codigo] : casos) EXPECT_EQ(CodigoDoDia(nome), codigo) << nome;
}

TEST(CodigoDoDia, NomesDeOutrasLinguasNuncaCasam) {
  TAgenda agenda;
  CarregaSemana(agenda, "DOM;SEG;TER;QUA;QUI;SEX;SAB");
  CarregaHora(agenda, "08:30");
  for (const char* nome : {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So", "lun.", "mar.", "sam.", "Пн", "月"})
    EXPECT_FALSE(Devido(agenda, CodigoDoDia(nome), "08:30")) << nome;
}

}  // namespace
}  // namespace kova::schedule

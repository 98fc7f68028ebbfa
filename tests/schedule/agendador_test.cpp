/*
 * Tests the scheduler tick. TimerAgTimer compares the fixed clock with the loaded week days and
 * slots. It runs the callback only in a marked minute of a marked day. It cancels, writing a
 * framed message to the history and a balloon, when the run is flagged as in use or the
 * installation's lock file is held. The Tick fixture loads Monday at 08:30 and builds a
 * ContextoTick over a fake UI, a settable clock and a temporary folder, so each test sets the time
 * through Executa before ticking. A parameterised suite repeats the weekday check under several
 * process locales.
 */
#include "schedule/agendador.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cctype>
#include <clocale>
#include <cstdlib>

#include "fake_ui.h"
#include "platform/processo.h"
#include "platform/trava.h"
#include "temp_dir.h"

namespace kova::schedule {
namespace {

using testes::FakeUI;
using testes::PastaTemp;

// 05/02/2024 is a Monday.
const platform::DataHora kSegunda0830{2024, 2, 5, 8, 30, 12};

// Every test starts from a schedule with only Monday and 08:30 marked.
class Tick : public ::testing::Test {
 protected:
  Tick() {
    CarregaSemana(agenda, "SEG");
    CarregaHora(agenda, "08:30;");
  }

  // The clock is set first because the tick reads the time only through the context's clock. The
  // callback counts runs, so a test can tell an executed tick from a reported one.
  ResultadoTick Executa(platform::DataHora agora, bool emUso = false) {
    relogio.define(agora);
    return TimerAgTimer(agenda, contexto, emUso, [this] { ++execucoes; });
  }

  TAgenda agenda;
  PastaTemp pasta;
  FakeUI ui;
  platform::RelogioFixo relogio;
  // contexto holds ui, relogio and pasta, so it must stay declared after them, since members are
  // built in declaration order. The lambda returns the folder with a trailing separator.
  ContextoTick contexto{ui, relogio, pasta.caminho(), [this] { return pasta.comBarra(); }};
  int execucoes = 0;
};

TEST_F(Tick, SoOMinutoMarcadoDoDiaMarcadoExecuta) {
  struct Caso {
    platform::DataHora agora;
    ResultadoTick esperado;
  };
  // Seconds don't matter, but the minute and the weekday do. 08:29:59 and 08:31:00 fall outside
  // the 08:30 minute, and 06/02 is a Tuesday, so only the first case runs.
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
  // The executed tick leaves a DownloadLog folder in the installation folder even though nothing
  // reached the history.
  EXPECT_TRUE(std::filesystem::is_directory(pasta / "DownloadLog"));
}

TEST_F(Tick, ExecucaoEmAndamentoCancelaComTresLinhasEUmBalao) {
  const std::string texto =
      "Atualizador de Sistemas do KOVA em uso!\r\nO agendamento do atualizador na data 05/02/2024 as 08:30 foi "
      "cancelado.";
  // In the history the text sits between two lines of 81 dashes, while the balloon gets only the
  // text.
  const std::vector<std::string> linhas = {std::string(81, '-'), texto, std::string(81, '-')};

  EXPECT_EQ(Executa(kSegunda0830, true), ResultadoTick::Cancelado);
  EXPECT_EQ(ui.historico, linhas);
  EXPECT_EQ(ui.baloes, std::vector<std::string>{texto});

  // Another process holding the installation's lock counts as a run in progress.
  ui.historico.clear();
  ui.baloes.clear();
  // The test takes the lock itself, as another process would. The returned lock must stay alive
  // until the tick is checked.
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
  // The callback tries the same lock while the tick runs. Failing there shows the tick holds the
  // lock for the whole run, and succeeding afterwards shows it was released.
  TimerAgTimer(agenda, contexto, false,
               [&] { livreDurante = platform::TravaArquivo::Tenta(pasta / kArquivoTrava).has_value(); });
  EXPECT_FALSE(livreDurante);
  EXPECT_TRUE(platform::TravaArquivo::Tenta(pasta / kArquivoTrava).has_value());
}

// The machine's locale, as the service or a desktop session gets it: the
// process's own and the environment's. Locales the system lacks are made with
// localedef into a folder of the test's (LOCPATH); a row whose locale cannot be
// made is skipped.
struct LocaleMaquina {
  const char* nome;
  const char* fonte;
  const char* codificacao;
};

// The generated-locale folder is shared by the whole suite: it is created in SetUpTestSuite and
// deleted in TearDownTestSuite, so a locale made for one test is found by the next.
class TickEmQualquerLocale : public Tick, public ::testing::WithParamInterface<LocaleMaquina> {
 protected:
  static void SetUpTestSuite() { locales_ = new PastaTemp; }
  static void TearDownTestSuite() {
    delete locales_;
    locales_ = nullptr;
  }

  static bool Existe(const char* nome) {
    // newlocale returns null for an unknown name, so a probe that succeeds is freed at once.
    locale_t l = ::newlocale(LC_ALL_MASK, nome, nullptr);
    if (l) ::freelocale(l);
    return l != nullptr;
  }

  // glibc remembers a locale it did not find in a folder: the test's folder is
  // only looked in once the locale is made there.
  static bool Disponivel(const LocaleMaquina& l) {
    // LOCPATH is cleared first so a system locale is found in the usual place. The test's folder
    // is only built and put in LOCPATH when that probe fails.
    unsetenv("LOCPATH");
    if (Existe(l.nome)) return true;
    if (!std::filesystem::exists(*locales_ / l.nome)) {
      auto p = platform::IniciaProcesso(
          {"localedef", "-c", "-i", l.fonte, "-f", l.codificacao, (*locales_ / l.nome).string()});
      // If localedef cannot be started, the final probe fails and SetUp skips the row.
      if (p.iniciado()) p.Espera();
    }
    setenv("LOCPATH", locales_->caminho().c_str(), 1);
    return Existe(l.nome);
  }

  void SetUp() override {
    if (!Disponivel(GetParam())) GTEST_SKIP() << GetParam().nome << " não pôde ser gerado";
    // Both the environment's LC_ALL and the process locale are set. TearDown restores C and clears
    // both variables so later tests start from the default.
    setenv("LC_ALL", GetParam().nome, 1);
    ASSERT_TRUE(std::setlocale(LC_ALL, GetParam().nome));
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    unsetenv("LC_ALL");
    unsetenv("LOCPATH");
  }

  static PastaTemp* locales_;
};

PastaTemp* TickEmQualquerLocale::locales_ = nullptr;

void PrintTo(const LocaleMaquina& l, std::ostream* os) { *os << l.nome; }

TEST_P(TickEmQualquerLocale, CadaDiaMarcadoExecutaNoSeuDia) {
  // 04/02/2024 is a Sunday: DOM ... SAB are the 4th to the 10th.
  for (int d = 0; d < 7; ++d) {
    // ChavesSemana starts at Sunday, so index d is 4 + d February 2024.
    const std::string chave = ChavesSemana()[static_cast<std::size_t>(d)];
    SCOPED_TRACE(chave);
    agenda = {};
    CarregaSemana(agenda, chave);
    CarregaHora(agenda, "08:30");
    EXPECT_EQ(Executa({2024, 2, 4 + d, 8, 30, 0}), ResultadoTick::Executado);
    // The day after wraps: for d = 6 (SAB, the 10th), (6 + 1) % 7 = 0 gives the 4th, a Sunday,
    // which must not run.
    EXPECT_EQ(Executa({2024, 2, 4 + (d + 1) % 7, 8, 30, 0}), ResultadoTick::ForaDeHorario);
  }
  // Seven days and one run each; none of the next-day ticks calls the callback.
  EXPECT_EQ(execucoes, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, TickEmQualquerLocale,
    ::testing::Values(LocaleMaquina{"C", "POSIX", "ANSI_X3.4-1968"}, LocaleMaquina{"pt_BR.UTF-8", "pt_BR", "UTF-8"},
                      LocaleMaquina{"pt_BR", "pt_BR", "ISO-8859-1"}, LocaleMaquina{"es_ES.UTF-8", "es_ES", "UTF-8"},
                      LocaleMaquina{"de_DE.UTF-8", "de_DE", "UTF-8"}, LocaleMaquina{"en_US.UTF-8", "en_US", "UTF-8"},
                      LocaleMaquina{"fr_FR.ISO-8859-15", "fr_FR@euro", "ISO-8859-15"},
                      LocaleMaquina{"ru_RU.UTF-8", "ru_RU", "UTF-8"}),
    [](const auto& info) {
      // Test names may only hold letters, digits and underscores, so pt_BR.UTF-8 becomes
      // pt_BR_UTF_8.
      std::string n = info.param.nome;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

}  // namespace
}  // namespace kova::schedule

// Programs on Windows: the accelerator and the installers start directly (no
// Wine), with their arguments as the run writes them; a program is ended, and
// found running, by its file name.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "install/atualizador.h"
#include "install/executa_programa.h"
#include "install/terminate_processo.h"
#include "platform/processo.h"
#include "platform/windows/sistema.h"
#include "temp_dir.h"

namespace kova::install {
namespace {

namespace fs = std::filesystem;
using testes::PastaTemp;

fs::path Ajudante() {
  return fs::path(std::getenv("KOVA_BINARY_DIR")) / "tests" / "windows" / "kova-registra-argumentos.exe";
}

TEST(ProgramasWindows, AceleradorIniciaDiretoComSeteArgumentosEntreAspas) {
  PastaTemp pasta;
  const fs::path turbo = pasta / "turbo_baixador.exe";
  fs::copy_file(Ajudante(), turbo);
  config::ConfiguracaoProxy proxy;
  proxy.senha = "se\"nha";
  proxy.servidor = "proxy.local";
  proxy.porta = "3128";
  // A folder as KOVA.INI gives it on Windows, with its final '\'.
  const std::string esquema = (pasta / "Pasta com espacos").string() + "\\";
  // The Wine command must play no part: a Windows program runs by itself here.
  ASSERT_TRUE(ExecutaPrograma(
      turbo.string(), ParametrosAcelerador("http://127.0.0.1:8080/web/versao.zip", esquema, "versao.zip", proxy),
      ModoJanela::Normal, false, true, "/sem/wine"));
  EXPECT_EQ(PastaTemp::le(pasta / "argumentos.txt"), "[http://127.0.0.1:8080/web/versao.zip]\n[" + esquema +
                                                         "]\n[versao.zip]\n[]\n[se\"nha]\n[proxy.local]\n[3128]\n");
}

// The window as the run asks for it: the accelerator hidden in a scheduled
// run, the installers and the server program shown.
TEST(ProgramasWindows, JanelaComoPedida) {
  PastaTemp pasta;
  const fs::path programa = pasta / "instalador.exe";
  fs::copy_file(Ajudante(), programa);
  const struct {
    ModoJanela janela;
    bool oculto;
    int esperado;
  } casos[] = {{ModoJanela::Normal, false, SW_SHOWNORMAL},
               {ModoJanela::Minimizada, false, SW_SHOWMINIMIZED},
               {ModoJanela::Maximizada, false, SW_SHOWMAXIMIZED},
               {ModoJanela::Normal, true, SW_HIDE}};
  for (const auto& c : casos) {
    ASSERT_TRUE(ExecutaPrograma(programa.string(), "", c.janela, c.oculto, true));
    EXPECT_EQ(PastaTemp::le(pasta / "janela.txt"), std::to_string(c.esperado)) << static_cast<int>(c.janela);
  }
}

TEST(ProgramasWindows, TerminaPeloNomeDoArquivo) {
  PastaTemp pasta;
  const fs::path servidor = pasta / "KovaServidor.exe";
  fs::copy_file(Ajudante(), servidor);
  platform::Processo p = platform::IniciaProcesso({servidor.string(), "--espera"});
  ASSERT_TRUE(p.iniciado());
  const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ProcessoEmExecucao("kovaservidor.exe") && std::chrono::steady_clock::now() < prazo)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(ProcessoEmExecucao("kovaservidor.exe"));
  EXPECT_TRUE(TerminateProcesso("kovaservidor.exe"));
  EXPECT_TRUE(p.Espera().normal);
  EXPECT_FALSE(ProcessoEmExecucao("kovaservidor.exe"));
  EXPECT_FALSE(TerminateProcesso("kovaservidor.exe"));
}

}  // namespace
}  // namespace kova::install

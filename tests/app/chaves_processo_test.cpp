// The third-argument switches of the window, each in a process of its own: the
// schedule is installed and the window lives on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "platform/processo.h"
#include "schedule/servico.h"
#include "temp_dir.h"

namespace kova::testes {
namespace {

namespace fs = std::filesystem;

// Polls until `pronto` holds (nothing returned) or the process ends (how).
std::optional<platform::Termino> EsperaEnquantoVive(platform::Processo& p, const std::function<bool()>& pronto) {
  while (!pronto()) {
    if (auto fim = p.Terminou()) return fim;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

TEST(ChavesDeInstalacao, InstalamEAJanelaContinua) {
  const char* bin = std::getenv("KOVA_BINARY_DIR");
  const fs::path renovador = fs::path(bin ? bin : "") / "src/app/renovador";
  if (!fs::exists(renovador)) GTEST_SKIP() << "renovador não compilado";
  for (const char* chave : {"/instalar_servico", "/instalar_aplicacao"}) {
    SCOPED_TRACE(chave);
    const bool servico = std::string(chave) == "/instalar_servico";
    PastaTemp inst, sistema;
    fs::copy_file(renovador, inst / "renovador");
    inst.escreve("KOVA.INI", "[KOVA]\r\nTipo=SERVIDOR\r\n");
    // The service manager: records what it is asked and succeeds.
    const auto gerenciador =
        sistema.escreve("gerenciador", "#!/bin/sh\necho \"$@\" >> '" + (sistema / "pedidos").string() + "'\n");
    ::chmod(gerenciador.c_str(), 0755);
    inst.escreve("renovador.ini", "[SERVICO]\r\nGerenciador=" + gerenciador.string() +
                                      "\r\nPastaUnidades=" + (sistema / "unidades").string() + "\r\n");
    fs::create_directories(sistema / "unidades");
    setenv("XDG_CONFIG_DIRS", (sistema / "xdg").c_str(), 1);
    platform::Processo p = platform::IniciaProcesso({(inst / "renovador").string(), "ok", "", chave}, inst.comBarra());
    unsetenv("XDG_CONFIG_DIRS");
    ASSERT_TRUE(p.iniciado());

    const fs::path unidade = sistema / "unidades" / (std::string(schedule::kNomeServico) + ".service");
    const fs::path entrada = sistema / "xdg/autostart/download_kova8.desktop";
    const auto fim = EsperaEnquantoVive(p, [&] {
      if (!servico) return fs::exists(entrada);
      // Started, and both scripts gone.
      return PastaTemp::le(sistema / "pedidos").find("start " + std::string(schedule::kNomeServico)) !=
                 std::string::npos &&
             !fs::exists(inst / "DOW_SERV_INSTALL.sh") && !fs::exists(inst / "DOW_SERV_START.sh");
    });
    ASSERT_FALSE(fim) << "terminou antes: " << fim->codigo << (fim->normal ? "" : " (sinal)");
    if (servico) {
      EXPECT_TRUE(fs::exists(unidade));
    }
    EXPECT_FALSE(fs::exists(servico ? entrada : unidade));
    ::kill(p.pid(), SIGTERM);
    const auto t = p.Espera();
    EXPECT_FALSE(t.normal);
    EXPECT_EQ(t.codigo, SIGTERM);  // alive until it was told to end
  }
}

}  // namespace
}  // namespace kova::testes

#include "app/servico.h"

#include <cstdio>
#include <string>

#include "config/renovador.h"
#include "platform/ambiente.h"
#include "platform/arquivos.h"
#include "schedule/servico.h"

namespace kova::app {

namespace {

config::Renovador RenovadorDoSistema() { return config::CarregaRenovador(platform::AmbienteSistema()); }

// A stop waits for the file in hand and an installer: the installer's bound and a margin for the file.
std::chrono::seconds TempoDeParada(const config::Renovador& r) {
  return std::chrono::seconds(r.TRANSFERENCIA.TempoLimiteInstalador) + std::chrono::minutes(15);
}

// The exit code, with the outcome on standard output or the reason on standard error.
int Termina(int codigo, const std::string& erro, const char* sucesso) {
  if (codigo == 0)
    std::printf("%s\n", sucesso);
  else
    std::fprintf(stderr, "%s\n", erro.c_str());
  return codigo;
}

}  // namespace

std::optional<int> ExecutaComandoServico(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string opcao = argv[1];
  if (opcao != "/INSTALL" && opcao != "/UNINSTALL") return std::nullopt;
  std::string erro;
  try {
    const config::Renovador r = RenovadorDoSistema();
    const platform::GerenciadorServicos g(r.SERVICO.Gerenciador, r.SERVICO.PastaUnidades);
    if (opcao == "/INSTALL")
      return Termina(schedule::InstalaServico(g, platform::ExecutavelAtual(), TempoDeParada(r), erro), erro,
                     "Serviço instalado.");
    return Termina(schedule::DesinstalaServico(g, erro), erro, "Serviço desinstalado.");
  } catch (const std::exception& e) {
    return Termina(1, e.what(), "");
  }
}

}  // namespace kova::app

#include "app/servico.h"

#include <cstdio>
#include <string>

#include "config/renovador.h"
#include "platform/ambiente.h"
#include "platform/arquivos.h"
#include "schedule/servico.h"

namespace kova::app {

namespace {

platform::GerenciadorServicos GerenciadorDoSistema() {
  const platform::AmbienteSistema ambiente;
  const config::Renovador r = config::CarregaRenovador(ambiente);
  return {r.SERVICO.Gerenciador, r.SERVICO.PastaUnidades};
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
    const auto g = GerenciadorDoSistema();
    if (opcao == "/INSTALL")
      return Termina(schedule::InstalaServico(g, platform::ExecutavelAtual(), erro), erro, "Serviço instalado.");
    return Termina(schedule::DesinstalaServico(g, erro), erro, "Serviço desinstalado.");
  } catch (const std::exception& e) {
    return Termina(1, e.what(), "");
  }
}

}  // namespace kova::app

// DOWNLOAD_KOVA8_SV.exe: "/INSTALL" registers the service Download_KOVA8_Sv
// (started with the system) and "/UNINSTALL" removes it, each ending with a
// non-zero code on failure; started by the service control manager it runs
// the schedule of KOVA.INI with the same core and lock as renovador.exe.
#include <chrono>
#include <cstdio>
#include <string>

#include "agendado/execucao.h"
#include "agendado/servico.h"
#include "config/pasta_configuracao.h"
#include "config/renovador.h"
#include "platform/ambiente.h"
#include "platform/arquivos.h"
#include "platform/forma_servico.h"
#include "platform/gerenciador_servicos.h"
#include "platform/locale.h"
#include "platform/processo.h"
#include "platform/programa_servico.h"
#include "schedule/servico.h"

namespace {

using namespace kova;

const char* const kUso =
    "Uso: DOWNLOAD_KOVA8_SV.exe /INSTALL | /UNINSTALL\n"
    "\n"
    "  /INSTALL    registra o serviço Download_KOVA8_Sv (início automático)\n"
    "  /UNINSTALL  remove o serviço\n"
    "\n"
    "Iniciado pelo gerenciador de serviços, executa o agendamento do KOVA.INI.\n";

// The outcome in the console's code page, as the batch file shows it.
int Termina(int codigo, const std::string& erro, const char* sucesso) {
  if (codigo == 0)
    std::printf("%s\n", platform::TextoParaConsole(sucesso).c_str());
  else
    std::fprintf(stderr, "%s\n", platform::TextoParaConsole(erro).c_str());
  return codigo;
}

int Instala() {
  const platform::GerenciadorServicos g("", "");
  std::string erro;
  // The program's own path, quoted: a blank in it never starts another program.
  const std::string linha = platform::CitaArgumento(platform::ExecutavelAtual().string(), true);
  return Termina(schedule::InstalaServico(g, linha, erro), erro, "Serviço instalado.");
}

int Desinstala() {
  const platform::GerenciadorServicos g("", "");
  std::string erro;
  return Termina(schedule::DesinstalaServico(g, erro), erro, "Serviço desinstalado.");
}

std::chrono::milliseconds LimiteParada() {
  try {
    return agendado::TempoDeParada(config::CarregaRenovador(config::AmbienteDe(config::LocalDoSistema())));
  } catch (const std::exception&) {
    return agendado::TempoDeParada({});
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::GaranteLocaleUtf8();
  const std::string opcao = argc == 2 ? platform::Maiusculas(argv[1]) : "";
  if (opcao == "/INSTALL" || opcao == "/UNINSTALL") {
    if (agendado::RecusadoComoAdministrador()) return 1;
    return opcao == "/INSTALL" ? Instala() : Desinstala();
  }
  if (argc == 1) {
    int codigo = 0;
    const auto corpo = [](platform::PedidoParada& parada) {
      if (agendado::RecusadoComoAdministrador()) return 1;
      return agendado::ExecutaServico(parada);
    };
    if (platform::ExecutaComoServicoDoSistema(schedule::kNomeServico, LimiteParada(), corpo, codigo)) return codigo;
  }
  std::fputs(platform::TextoParaConsole(kUso).c_str(), stderr);
  return 2;
}

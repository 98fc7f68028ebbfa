/*
 * Carries out the /INSTALL and /UNINSTALL commands. The settings come from the system environment
 * and the service manager is built for this process's layout. Removal needs only that manager.
 * Installing writes a whole unit in a suite folder, or a drop-in naming the installation folder in
 * a package, then registers it. Each outcome goes through Termina.
 */
#include "app/servico.h"

#include <cstdio>
#include <string>

#include "agendado/servico.h"
#include "config/instalacao.h"
#include "platform/ambiente.h"
#include "platform/arquivos.h"
#include "schedule/servico.h"

namespace kova::app {

namespace {

config::Renovador RenovadorDoSistema() { return config::CarregaRenovador(platform::AmbienteSistema()); }

// The exit code, with the outcome on standard output or the reason on standard error.
int Termina(int codigo, const std::string& erro, const char* sucesso) {
  if (codigo == 0)
    std::printf("%s\n", sucesso);
  else
    std::fprintf(stderr, "%s\n", erro.c_str());
  return codigo;
}

}  // namespace

platform::GerenciadorServicos GerenciadorDoSistema(const config::Renovador& r) {
  // The third field is the layout's package flag, so the manager knows which form of unit it
  // handles.
  return {r.SERVICO.Gerenciador, r.SERVICO.PastaUnidades, config::DisposicaoDoSistema().pacote};
}

std::filesystem::path ProgramaDoServico() {
  if (config::DisposicaoDoSistema().pacote) return config::LocaisPacoteDoSistema().pastaProgramas / "renovadord";
  return platform::ExecutavelAtual();
}

int ExecutaComandoServico(bool instala) {
  std::string erro;
  try {
    const config::Renovador r = RenovadorDoSistema();
    const config::Disposicao d = config::DisposicaoDoSistema();
    const platform::GerenciadorServicos g = GerenciadorDoSistema(r);
    // Removal needs no unit text, so it ends here.
    if (!instala) return Termina(schedule::DesinstalaServico(g, erro), erro, "Serviço desinstalado.");
    const std::string texto =
        d.pacote ? schedule::TextoComplementoServico(ProgramaDoServico(), agendado::TempoDeParada(r), d.pastaInstalacao)
                 : schedule::TextoUnidadeServico(ProgramaDoServico(), agendado::TempoDeParada(r));
    return Termina(schedule::InstalaServico(g, texto, erro), erro, "Serviço instalado.");
  } catch (const std::exception& e) {
    // Any std::exception while loading settings or building the text becomes exit code 1, with its
    // message on standard error.
    return Termina(1, e.what(), "");
  }
}

}  // namespace kova::app

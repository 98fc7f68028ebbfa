#include "win/aplicacao.h"

#include <cstdio>

#include "app/headless.h"
#include "app/visao/instancia_unica.h"
#include "app/visao/nucleo.h"
#include "config/instalacao.h"
#include "config/renovador.h"
#include "platform/windows/sistema.h"
#include "win/caixa_mensagem.h"
#include "win/janela_principal.h"
#include "win/servicos_janela.h"

namespace kova::win {

namespace {

void MostraSemDono(const platform::Mensagem& m) { MostraCaixa(m, nullptr); }

}  // namespace

void UsaConsoleDoPai() {
  const auto semSaida = [](DWORD qual) {
    const HANDLE h = ::GetStdHandle(qual);
    return h == nullptr || h == INVALID_HANDLE_VALUE;
  };
  if (!semSaida(STD_OUTPUT_HANDLE) && !semSaida(STD_ERROR_HANDLE)) return;
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (semSaida(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
  if (semSaida(STD_ERROR_HANDLE)) std::freopen("CONOUT$", "w", stderr);
}

int ExecutaJanela(std::vector<std::string> argumentos) {
  // Outlives the window: errors during its end still have somewhere to go.
  errors::TratadorAplicacao tratador(app::kTituloAplicacao);
  // Without the window (before it exists, after it is gone) the handler's texts are boxes of their own.
  tratador.conecta(MostraSemDono);
  if (const auto recusa = config::RecusaComoAdministrador(platform::AmbienteSistema())) {
    MostraSemDono({*recusa, app::kTituloAplicacao, platform::Icone::Erro});
    return 1;
  }
  if (app::OutraInstanciaAberta(argumentos, MostraSemDono)) return 0;
  try {
    app::NucleoJanela nucleo(std::move(argumentos), tratador);
    TFKOVADownload janela(nucleo.estado(), nucleo.dependencias(), nucleo.acoes());
    ServicosComJanelas servicos(janela.handle(), janela, tratador, nucleo.renovador(), nucleo.opcoesServicos());
    nucleo.liga(janela, servicos);
    if (janela.inicioRecusado()) return 0;
    janela.executa();
    return 0;
  } catch (...) {
    errors::TrataExcecaoAtual(tratador);
    return 1;
  }
}

}  // namespace kova::win

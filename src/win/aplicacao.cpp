#include "win/aplicacao.h"

#include <cstdio>
#include <memory>

#include "app/headless.h"
#include "app/visao/instancia_unica.h"
#include "app/visao/mensagens.h"
#include "app/visao/nucleo.h"
#include "config/instalacao.h"
#include "config/renovador.h"
#include "platform/arquivos.h"
#include "platform/autostart.h"
#include "platform/windows/sistema.h"
#include "schedule/autostart.h"
#include "win/caixa_mensagem.h"
#include "win/frm_autentica_usuario.h"
#include "win/frm_msg_service.h"
#include "win/janela_principal.h"
#include "win/servicos_janela.h"

namespace kova::win {

namespace {

void MostraSemDono(const platform::Mensagem& m) { MostraCaixa(m, nullptr); }

// The schedule's installation: the Run value names the updater; the core
// finds the service program beside it.
schedule::ContextoAutostart Autostart(const app::NucleoJanela& nucleo, platform::PortaUI& ui,
                                      schedule::JanelaComando& janela) {
  const auto& s = nucleo.renovador().SERVICO;
  return {ui, janela, platform::PastasAutostartDe(nucleo.ambiente()),
          platform::GerenciadorServicos(s.Gerenciador, s.PastaUnidades), platform::ExecutavelAtual()};
}

// What the Win32 window adds to the core's wiring: the schedule's installation.
app::Dependencias Dependencias(app::NucleoJanela& nucleo, schedule::JanelaComando& msgService) {
  app::Dependencias d = nucleo.dependencias();
  d.detectaAgenda = [&nucleo, &msgService](platform::PortaUI& ui) {
    return static_cast<int>(schedule::DetectaAgenda(Autostart(nucleo, ui, msgService)));
  };
  return d;
}

// `dono`: the main window, once it exists.
app::Acoes Acoes(app::NucleoJanela& nucleo, schedule::JanelaComando& msgService, const HWND& dono) {
  app::Acoes a = nucleo.acoes();
  a.credenciais = [&nucleo, &dono] {
    schedule::TEvCriptografa crip(nucleo.renovador().CHAVES.Crip);
    TfrmAutenticaUsuarioWindows d(nucleo.kovaIni(), crip, dono);
    d.executa();
  };
  a.instalaAgenda = [&nucleo, &msgService](int modo, platform::PortaUI& ui) {
    const auto m = static_cast<schedule::ModoAgenda>(modo);
    return schedule::InstalaAgenda(Autostart(nucleo, ui, msgService), m);
  };
  a.desinstalaAgenda = [&nucleo, &msgService](int modo, platform::PortaUI& ui) {
    const auto m = static_cast<schedule::ModoAgenda>(modo);
    return schedule::DesinstalaAgenda(Autostart(nucleo, ui, msgService), m);
  };
  return a;
}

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
    TfrmMsgService msgService;
    HWND dono = nullptr;
    TFKOVADownload janela(nucleo.estado(), Dependencias(nucleo, msgService), Acoes(nucleo, msgService, dono));
    dono = janela.handle();
    msgService.defineDono(dono);
    // Without them the window still works (the server program's query then
    // fails in the run that needs it).
    std::unique_ptr<app::visao::MensagensDaJanela> mensagens;
    try {
      mensagens = std::make_unique<app::visao::MensagensDaJanela>(
          [&janela] { janela.Abrir(); }, tratador, nucleo.chaves(), [&nucleo] { return nucleo.statusT(); });
      janela.defineAtendimento([&mensagens] { mensagens->endpoint().Atende(); });
    } catch (const std::exception& e) {
      tratador.AppException(e);
    }
    ServicosComJanelas servicos(janela.handle(), janela, tratador, nucleo.renovador(),
                                nucleo.opcoesServicos(mensagens ? mensagens->handle() : 0));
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

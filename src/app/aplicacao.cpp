#include "app/aplicacao.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/frm_autentica_usuario.h"
#include "app/frm_msg_service.h"
#include "app/janela_principal.h"
#include "app/mensagens_janela.h"
#include "app/servico.h"
#include "app/servicos_janela.h"
#include "app/traducao.h"
#include "app/visao/instancia_unica.h"
#include "app/visao/nucleo.h"
#include "config/instalacao.h"
#include "config/pasta_configuracao.h"
#include "config/renovador.h"
#include "errors/app_exception.h"
#include "errors/erro.h"
#include "install/atualizador.h"
#include "install/estado_atualizador.h"
#include "platform/arquivos.h"
#include "platform/locale.h"
#include "schedule/agendador.h"
#include "schedule/autostart.h"
#include "versao.h"

namespace kova::app {

namespace {

// The application: errors that escape an event handler anywhere end in the handler in force.
class AplicacaoQt : public QApplication {
 public:
  AplicacaoQt(int& argc, char** argv, errors::TratadorExcecao& tratador)
      : QApplication(argc, argv), tratador_(tratador) {}

  bool notify(QObject* alvo, QEvent* evento) override {
    try {
      return QApplication::notify(alvo, evento);
    } catch (...) {
      errors::TrataExcecaoAtual(tratador_);
      return false;
    }
  }

 private:
  errors::TratadorExcecao& tratador_;
};

// Owns the core (state and runs) and the Qt window that shows them.
class Aplicacao {
 public:
  Aplicacao(std::vector<std::string> argumentos, errors::TratadorAplicacao& tratador)
      : nucleo_(std::move(argumentos), tratador) {
    janela_ = std::make_unique<TFKOVADownload>(nucleo_.estado(), dependencias(), acoes());
    abreMensagens();
    servicos_ = std::make_unique<ServicosComJanelas>(janela_.get(), *janela_, tratador, nucleo_.renovador(),
                                                     nucleo_.opcoesServicos(mensagens_ ? mensagens_->handle() : 0));
    nucleo_.liga(*janela_, *servicos_);
  }

  int executa() {
    if (janela_->inicioRecusado()) return 0;
    LigaTermino(*janela_);
    if (!janela_->iniciaOculta()) janela_->show();
    const int r = QApplication::exec();
    janela_->FormDestroy();
    return r;
  }

 private:
  // The main window's messages; without them the window still works (the
  // server program's query then fails in the run that needs it).
  void abreMensagens() {
    try {
      mensagens_ = std::make_unique<MensagensJanela>(*janela_, nucleo_.tratador(), nucleo_.chaves(),
                                                     [this] { return nucleo_.statusT(); });
    } catch (const std::exception& e) {
      nucleo_.tratador().AppException(e);
    }
  }

  Dependencias dependencias() {
    Dependencias d = nucleo_.dependencias();
    d.detectaAgenda = [this](platform::PortaUI& ui) {
      return static_cast<int>(schedule::DetectaAgenda(Autostart(ui)));
    };
    return d;
  }

  Acoes acoes() {
    Acoes a = nucleo_.acoes();
    a.credenciais = [this] {
      schedule::TEvCriptografa crip(nucleo_.renovador().CHAVES.Crip);
      TfrmAutenticaUsuarioWindows d(nucleo_.kovaIni(), crip, janela_.get());
      d.exec();
    };
    a.instalaAgenda = [this](int modo, platform::PortaUI& ui) {
      return schedule::InstalaAgenda(Autostart(ui), static_cast<schedule::ModoAgenda>(modo));
    };
    a.desinstalaAgenda = [this](int modo, platform::PortaUI& ui) {
      return schedule::DesinstalaAgenda(Autostart(ui), static_cast<schedule::ModoAgenda>(modo));
    };
    return a;
  }

  // The window is still being built during the start-up detection: no owner then.
  schedule::ContextoAutostart Autostart(platform::PortaUI& ui) {
    if (!msgService_) msgService_ = std::make_unique<TfrmMsgService>(janela_.get());
    return {ui, *msgService_, platform::PastasAutostartDe(nucleo_.ambiente()),
            GerenciadorDoSistema(nucleo_.renovador()), ProgramaDoServico()};
  }

  NucleoJanela nucleo_;
  std::unique_ptr<TFKOVADownload> janela_;
  std::unique_ptr<MensagensJanela> mensagens_;
  std::unique_ptr<ServicosComJanelas> servicos_;
  std::unique_ptr<TfrmMsgService> msgService_;
};

// Qt aborts the process when it cannot reach a display; the environment says
// beforehand whether there is one (any platform but xcb and wayland needs none).
bool TelaGraficaDisponivel() {
  const auto definida = [](const char* nome) {
    const char* v = std::getenv(nome);
    return v && *v;
  };
  const char* plataforma = std::getenv("QT_QPA_PLATFORM");
  if (definida("QT_QPA_PLATFORM") && std::strncmp(plataforma, "xcb", 3) != 0 &&
      std::strncmp(plataforma, "wayland", 7) != 0)
    return true;
  return definida("DISPLAY") || definida("WAYLAND_DISPLAY");
}

}  // namespace

std::function<void()> BuscaCatalogoDaAplicacao(const std::unique_ptr<install::Atualizador>& atualizador) {
  return [&atualizador] { atualizador->BuscaCatalogoNaAbertura(); };
}

// exit, not quit: quit first closes the windows, and in application mode
// closing the main window only hides it, which would cancel the end.
void LigaTermino(TFKOVADownload& janela) {
  QObject::connect(
      &janela, &TFKOVADownload::terminar, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

int ExecutaJanela(int& argc, char** argv) {
  if (!TelaGraficaDisponivel()) {
    std::fputs(
        "renovador: não há tela gráfica para a janela (DISPLAY e WAYLAND_DISPLAY vazias).\n"
        "Sem janela, use \"renovador --agendado\" ou o serviço; veja \"renovador --help\".\n",
        stderr);
    return 1;
  }
  platform::GaranteLocaleUtf8();
  // Outlives the application object: errors during its end still have somewhere to go.
  errors::TratadorAplicacao tratador(kTituloAplicacao);
  AplicacaoQt app(argc, argv, tratador);
  QApplication::setApplicationName(kTituloAplicacao);
  // Closing the window in application mode only hides it; the end comes from terminar().
  QApplication::setQuitOnLastWindowClosed(false);
  CarregaTraducao(app);
  // Without the window (before it exists, after it is gone) the handler's texts are boxes of their own.
  tratador.conecta([](const platform::Mensagem& m) { MostraCaixa(m, nullptr); });
  if (const auto recusa = config::RecusaComoAdministrador(platform::AmbienteSistema())) {
    MostraCaixa({*recusa, kTituloAplicacao, platform::Icone::Erro}, nullptr);
    return 1;
  }
  std::vector<std::string> argumentos;
  for (int i = 1; i < argc; ++i) argumentos.emplace_back(argv[i]);
  if (OutraInstanciaAberta(argumentos, [](const platform::Mensagem& m) { MostraCaixa(m, nullptr); })) return 0;
  try {
    Aplicacao a(std::move(argumentos), tratador);
    return a.executa();
  } catch (...) {
    errors::TrataExcecaoAtual(tratador);
    return 1;
  }
}

}  // namespace kova::app

#include "app/aplicacao.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/frm_autentica_usuario.h"
#include "app/frm_msg_service.h"
#include "app/instancia_unica.h"
#include "app/janela_principal.h"
#include "app/mensagens_janela.h"
#include "app/servico.h"
#include "app/servicos_janela.h"
#include "app/traducao.h"
#include "config/caminho_por_tipo.h"
#include "config/instalacao.h"
#include "config/pasta_configuracao.h"
#include "config/renovador.h"
#include "errors/app_exception.h"
#include "errors/erro.h"
#include "install/atualizador.h"
#include "install/estado_atualizador.h"
#include "install/relatorio_execucao.h"
#include "integration/qts_modulo.h"
#include "platform/arquivos.h"
#include "platform/locale.h"
#include "schedule/agendador.h"
#include "schedule/autostart.h"
#include "store/base_dados.h"
#include "store/salva_arquivos.h"
#include "transfer/servidores.h"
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

// Owns the core state, the runs and the window that shows them.
class Aplicacao {
 public:
  Aplicacao(std::vector<std::string> argumentos, errors::TratadorAplicacao& tratador)
      : tratador_(tratador),
        local_(config::LocalDoSistema()),
        renovador_(config::CarregaRenovador(ambiente_)),
        argumentos_(std::move(argumentos)) {
    local_.ambiente = &ambiente_;
    // Every lookup of the configuration folder puts the application's handler in force.
    local_.instalaTratador = [&tratador] { tratador.instala(errors::Tratamento::AppException); };
    estado_.pastaPrograma = local_.pastaPrograma;
    estado_.servidores = {renovador_.SERVIDOR1, renovador_.SERVIDOR2};
    estado_.chavePublica = renovador_.CHAVES.ChavePublica;
    install::DefineServidor(estado_);
    janela_ = std::make_unique<TFKOVADownload>(estado_, dependencias(argumentos_), acoes());
    abreMensagens();
    servicos_ = std::make_unique<ServicosComJanelas>(janela_.get(), *janela_, tratador_, renovador_, opcoesServicos());
    banco_ = std::make_unique<store::Tdm>(store::ContextoDoSistema(local_, renovador_, *janela_, segundoArgumento_));
    atualizador_ =
        std::make_unique<install::Atualizador>(estado_, *janela_, *servicos_, *banco_, relogio_, kVersaoProjeto);
    atualizador_->defineArmazenamento(store::SalvaArquivosNoBanco);
    atualizador_->definePacote(config::DisposicaoDoSistema().pacote);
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
  install::OpcoesServicos opcoesServicos() const {
    install::OpcoesServicos o;
    o.transferencia = transfer::OpcoesDe(renovador_);
    o.comandoWine = renovador_.TRANSFERENCIA.ComandoWine;
    o.limitePrograma = std::chrono::seconds(renovador_.TRANSFERENCIA.TempoLimiteInstalador);
    if (mensagens_) o.janela = mensagens_->handle();
    return o;
  }

  schedule::ChavesMensagens chaves() const { return {renovador_.CHAVES.CripAutentica, renovador_.CHAVES.Handshake}; }

  // The main window's messages; without them the window still works (the
  // server program's query then fails in the run that needs it).
  void abreMensagens() {
    try {
      mensagens_ = std::make_unique<MensagensJanela>(*janela_, tratador_, chaves(), [this] {
        return sessao_.StatusT || integration::ModoDesenvolvimento(argumentos_);
      });
    } catch (const std::exception& e) {
      tratador_.AppException(e);
    }
  }

  // A check that cannot be made (no window for the reply) is a refusal.
  bool moduloLiberado(platform::PortaUI& ui) {
    try {
      integration::TfrmQTSModulo frm(sessao_, ui, chaves(), argumentos_, platform::ExecutavelAtual().string());
      return frm.MODULO_LIBERADO();
    } catch (const std::exception& e) {
      tratador_.AppException(e);
      return false;
    }
  }

  Dependencias dependencias(std::vector<std::string> argumentos) {
    if (argumentos.size() > 1) segundoArgumento_ = argumentos[1];
    Dependencias d;
    d.pastaPrograma = local_.pastaPrograma;
    d.pastaConfiguracao = [this] { return config::PastaConfiguracao("KOVA.INI", local_); };
    d.caminhoPorTipo = [this](const std::string& tipo) { return config::CaminhoPorTipo(tipo, local_); };
    d.arquivoProprio = platform::ExecutavelAtual();
    d.versao = kVersaoProjeto;
    d.relogio = &relogio_;
    d.ambiente = &ambiente_;
    d.argumentos = std::move(argumentos);
    d.tratador = &tratador_;
    d.detectaAgenda = [this](platform::PortaUI& ui) {
      return static_cast<int>(schedule::DetectaAgenda(Autostart(ui)));
    };
    d.moduloLiberado = [this](platform::PortaUI& ui) { return moduloLiberado(ui); };
    return d;
  }

  Acoes acoes() {
    Acoes a;
    a.verifica = [this] { ComTrava([this] { atualizador_->VerificaAtualizacoes(false); }); };
    a.download = [this] { ComTrava([this] { atualizador_->EfetuaDownload(false); }); };
    // The scheduler tick takes the lock itself.
    a.agendado = [this] { Agendado(); };
    a.buscaCatalogo = BuscaCatalogoDaAplicacao(atualizador_);
    a.credenciais = [this] {
      schedule::TEvCriptografa crip(renovador_.CHAVES.Crip);
      TfrmAutenticaUsuarioWindows d(schedule::ArquivoKovaIni(config::PastaConfiguracao("KOVA.INI", local_)), crip,
                                    janela_.get());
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

  // A scheduled run of the tray's timer, recorded for --estado like the service's.
  void Agendado() {
    install::RegistroExecucao r;
    r.inicio = relogio_.agora();
    r.sucesso = atualizador_->VerificaAtualizacoes(true);
    r.fim = relogio_.agora();
    r.falhas = atualizador_->Falhas();
    try {
      install::ConcluiExecucao(local_.pastaPrograma, r, renovador_, *janela_, [this] { janela_->processMessages(); });
    } catch (const std::exception& e) {
      platform::SetMensagem(*janela_, e.what(), true);
    }
  }

  // The window is still being built during the start-up detection: no owner then.
  schedule::ContextoAutostart Autostart(platform::PortaUI& ui) {
    if (!msgService_) msgService_ = std::make_unique<TfrmMsgService>(janela_.get());
    return {ui, *msgService_, platform::PastasAutostartDe(ambiente_), GerenciadorDoSistema(renovador_),
            ProgramaDoServico()};
  }

  // The user's runs: one per installation at a time, across processes.
  void ComTrava(const std::function<void()>& execucao) {
    if (!schedule::ExecutaComTrava(local_.pastaPrograma, execucao)) janela_->caixaMensagem(schedule::AvisoEmUso());
  }

  errors::TratadorAplicacao& tratador_;
  platform::RelogioSistema relogio_;
  platform::AmbienteSistema ambiente_;
  config::Local local_;
  config::Renovador renovador_;
  install::EstadoAtualizador estado_;
  std::vector<std::string> argumentos_;
  integration::SessaoModulo sessao_;
  std::string segundoArgumento_;
  std::unique_ptr<store::Tdm> banco_;
  std::unique_ptr<TFKOVADownload> janela_;
  std::unique_ptr<MensagensJanela> mensagens_;
  std::unique_ptr<ServicosComJanelas> servicos_;
  std::unique_ptr<install::Atualizador> atualizador_;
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

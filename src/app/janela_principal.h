#pragma once
// The main window TFKOVADownload: a view over the core that implements the UI port.
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/modelo_lista.h"
#include "app/visao/agenda.h"
#include "app/visao/configuracao.h"
#include "app/visao/dependencias.h"
#include "config/configuracao_atualizador.h"
#include "errors/app_exception.h"
#include "install/estado_atualizador.h"
#include "platform/ambiente.h"
#include "platform/relogio.h"
#include "platform/ui_port.h"
#include "schedule/autostart.h"
#include "schedule/confdb.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSystemTrayIcon;
class QTabWidget;
class QTableView;
class QTimer;

namespace kova::app {

// A modal message box owned by `dono` (none when the message asks for no owner).
platform::Resposta MostraCaixa(const platform::Mensagem& m, QWidget* dono);

class TFKOVADownload : public QWidget,
                       public platform::PortaUI,
                       public errors::TratadorExcecao,
                       private visao::VistaAgenda,
                       private visao::VistaPastas {
  Q_OBJECT
 public:
  // The actions may be given later (defineAcoes), except those the start-up uses
  // (instalaAgenda for the command-line switches).
  TFKOVADownload(install::EstadoAtualizador& estado, Dependencias dep, Acoes acoes = {}, QWidget* pai = nullptr);
  ~TFKOVADownload() override;

  // --- lifecycle -------------------------------------------------------------
  // FormShow runs from showEvent the first time; FormDestroy from the destructor
  // unless called before (the application calls it when it quits).
  void FormShow();
  void FormActivate();
  void FormDestroy();
  // Whether the window starts hidden in the tray (schedule in application mode).
  bool iniciaOculta() const { return agenda_->iniciaOculta(); }
  // The launch authorization refused this start: the application must end.
  bool inicioRecusado() const { return recusada_; }

  void HabilitaControles(bool idle);
  bool EmUso() const { return estado_.EmUso; }

  // Installed schedule as found by the autostart detection.
  using ModoAgenda = schedule::ModoAgenda;
  void defineAgendaInstalada(ModoAgenda modo) { agenda_->defineAgendaInstalada(modo); }
  bool agendaInstalada() const { return agenda_->instalada(); }
  bool modoAplicacao() const { return agenda_->modoAplicacao(); }

  void defineAcoes(Acoes acoes) { acoes_ = std::move(acoes); }
  schedule::TCONFDB& confDB() { return agenda_->confDB(); }
  void TimerAgTimer();  // the one-minute tick of TimerAg

  install::EstadoAtualizador& estado() { return estado_; }
  void atualizaLista();  // the rows changed
  // Settings controls -> state (before every operation and at close); state -> controls.
  void paraEstado();
  void doEstado();
  std::vector<std::string> linhasHistorico() const;

  // "&Finalizar" of the tray menu; returns whether the application was told to end.
  bool Finalizar();
  // The program ends: at once when idle; during a run, when it ends, with a
  // notice in place of the window (the run stops before its next file).
  void encerra();
  bool finalizando() const { return finalizando_; }
  // "&Abrir".
  void Abrir();

  // --- UI port ----------------------------------------------------------------
  platform::Resposta caixaMensagem(const platform::Mensagem& m) override;
  void adicionaHistorico(const std::string& linha) override;
  void mostraBalao(const std::string& texto) override;
  void defineStatus(const std::string& texto) override;
  void defineBaixando(const std::string& texto) override;
  void mostraAguarde(bool visivel) override;
  void defineProgresso(platform::Barra barra, std::int64_t posicao, std::int64_t maximo) override;
  void processMessages() override;
  void cursorOcupado(bool ocupado) override;

  // The handler of errors that escape an operation (the transfer windows' too).
  void AppException(const std::exception& e) override { tratador_->AppException(e); }
  errors::TratadorAplicacao& tratador() { return *tratador_; }

 signals:
  // The application is to end (close outside application mode, "&Finalizar").
  void terminar();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  void FormCreate();
  bool FormCloseQuery();
  void FormClose();
  void montaJanela();
  QWidget* montaPaginaAtualizacao();
  QWidget* montaPaginaAgenda();
  QWidget* montaPaginaHistorico();
  QWidget* montaConfiguracoes();
  void montaBandeja();
  void animaBandeja(bool animar);
  // The "Agendamento" page's controls (visao::VistaAgenda).
  bool diaMarcado(int i) const override;
  void marcaDia(int i, bool marcado) override;
  int quantidadeHoras() const override;
  std::string legendaHora(int j) const override;
  bool horaMarcada(int j) const override;
  void marcaHora(int j, bool marcado) override;
  int tipoAgenda() const override;
  void selecionaTipoAgenda(int tipo) override;
  void habilitaTipoAgenda(bool habilitado) override;
  void mostraInstalar(bool instalar) override;
  void habilitaCredenciais(bool habilitado, bool foco) override;
  void ligaTimerAgenda(bool ligado) override;
  void mostraBandeja(bool visivel) override;
  void executaOperacao(const std::function<void()>& operacao);
  // Runs an event handler; whatever escapes it reaches the handler in force.
  template <typename F>
  void protegido(F&& f) {
    errors::Protegido(*tratador_, std::forward<F>(f));
  }
  bool ehServidor() const;
  // "Arquivos em:" (visao::VistaPastas).
  config::Pastas pastasMostradas() const override;
  void aplicaPastas(const config::Pastas& p) override;
  std::optional<std::string> escolhePasta(const std::string& inicial) override;
  void leProxi();
  void leDownloadFtp();
  void gravaConfiguracao();
  void escolheArquivosEm(int indice);
  void btnSalvaMsgClick();
  void btnLimpaMsgClick();
  void Button1Click();
  void alternaBeta();
  bool perguntaFinalizar();

  install::EstadoAtualizador& estado_;
  Dependencias dep_;
  std::unique_ptr<errors::TratadorAplicacao> tratadorProprio_;
  errors::TratadorAplicacao* tratador_;
  errors::TratadorAplicacao::Exibe exibeAnterior_;  // given back when the window goes
  Acoes acoes_;
  std::unique_ptr<visao::PaginaAgenda> agenda_;
  bool mostrada_ = false;
  bool destruida_ = false;
  int quadroBandeja_ = 0;
  int linhasMostradas_ = 0;
  bool recusada_ = false;
  bool primeiraLinhaEscrita_ = false;
  bool cursorOcupado_ = false;
  bool finalizando_ = false;

 public:
  // Controls, named as the system names them (objectName too).
  QTabWidget* PageControl1 = nullptr;
  QWidget* Atualizacao = nullptr;
  QWidget* Agenda = nullptr;
  QWidget* msgSistema = nullptr;
  QGroupBox* RzGroup3 = nullptr;
  QTabWidget* RzPageControl1 = nullptr;
  QWidget* Proxy = nullptr;
  QWidget* TabSheet4 = nullptr;
  QGroupBox* GroupBox4 = nullptr;
  QComboBox* cboUF = nullptr;
  QCheckBox* chBeta = nullptr;
  QGroupBox* RadioGroup1 = nullptr;
  QButtonGroup* grupoArquivosEm = nullptr;
  int RadioGroup1Tag = 0;
  QLabel* pasta = nullptr;
  QLabel* CAMINHO_ESQUEMA = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QCheckBox* chDescomInstaladores = nullptr;
  QLineEdit* edProxyServer = nullptr;
  QLineEdit* edProxyPort = nullptr;
  QPushButton* Button1 = nullptr;
  QLineEdit* edProxyusername = nullptr;
  QLineEdit* edPassword = nullptr;
  QCheckBox* chFTP = nullptr;
  QCheckBox* chAcelerador = nullptr;
  QCheckBox* chPassivo = nullptr;
  QGroupBox* RzGroup2 = nullptr;
  QTableView* lista = nullptr;
  ModeloLista* modeloLista = nullptr;
  QGroupBox* lblVrs = nullptr;
  QLabel* lblStatus = nullptr;
  QProgressBar* Pro = nullptr;
  QLabel* lblBaixando = nullptr;
  QGroupBox* gServidor = nullptr;
  QComboBox* cboServer = nullptr;
  QPushButton* BTNVERIFICA = nullptr;
  QPushButton* BTNDOWNLOAD = nullptr;
  QPushButton* btnInstalar = nullptr;
  QPushButton* btnDesinstalar = nullptr;
  QComboBox* cbTipoInstAg = nullptr;
  QPushButton* btnConfigAutenticaUsuarioWindows = nullptr;
  QListWidget* lvSemana = nullptr;
  QListWidget* lvHora = nullptr;
  QPushButton* btnSalvaMsg = nullptr;
  QPushButton* btnLimpaMsg = nullptr;
  QPlainTextEdit* memoMsg = nullptr;
  QLabel* pAguarde = nullptr;
  QPushButton* btnSair = nullptr;
  QSystemTrayIcon* TrayIcon1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QTimer* TimerAg = nullptr;
  QTimer* animacaoBandeja = nullptr;
  QWidget* avisoFinalizando = nullptr;  // shown while the program ends after a run
};

}  // namespace kova::app

/*
 * Builds the main updater window in code, connects each control to a handler, and implements the
 * UI port that the visao layer and the running operations call back into (message boxes, history,
 * status, progress bars, event pumping). The window works on an EstadoAtualizador that it holds by
 * reference and shares with the operations; it never copies it. The constructor builds the widgets
 * and then runs FormCreate. The first show runs FormShow, which reads downloadftp.ini and fills
 * the list. A close goes through FormCloseQuery and FormClose, and the destructor runs
 * FormDestroy, which saves the schedule and the history. HabilitaControles sets EmUso, and
 * closing, finishing and message boxes all check that flag.
 */
#include "app/janela_principal.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <fstream>
#include <limits>

#include "app/aviso_finalizando.h"
#include "app/dialogo_arquivos.h"
#include "app/visao/janela.h"
#include "app/visao/lista_inicial.h"
#include "app/visao/textos.h"
#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/ini_file.h"
#include "schedule/log_download.h"

namespace kova::app {

namespace {

using namespace visao;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

QString TextoQt(const std::string& s) { return Q(visao::TextoDeCaixa(s, "\n")); }

QPushButton* Botao(const char* nome, const QString& texto, QWidget* pai) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(nome);
  return b;
}

QCheckBox* Caixa(const char* nome, const QString& texto, QWidget* pai) {
  auto* c = new QCheckBox(texto, pai);
  c->setObjectName(nome);
  return c;
}

QLineEdit* Campo(const char* nome, QWidget* pai) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  return e;
}

QListWidget* ListaMarcavel(const char* nome, QWidget* pai) {
  auto* l = new QListWidget(pai);
  // Items flow top to bottom and wrap into further columns as the width allows; editing is off, so
  // a click or Enter only changes the check mark.
  l->setObjectName(nome);
  l->setViewMode(QListView::ListMode);
  l->setFlow(QListView::TopToBottom);
  l->setWrapping(true);
  l->setResizeMode(QListView::Adjust);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return l;
}

void AdicionaItemMarcavel(QListWidget* l, const QString& texto) {
  auto* i = new QListWidgetItem(texto, l);
  // Without ItemIsEditable the text cannot be changed; ItemIsUserCheckable lets a click toggle the
  // mark.
  i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  i->setCheckState(Qt::Unchecked);
}

QMessageBox::Icon IconeQt(platform::Icone i) {
  switch (i) {
    case platform::Icone::Informacao:
      return QMessageBox::Information;
    case platform::Icone::Aviso:
      return QMessageBox::Warning;
    case platform::Icone::Erro:
      return QMessageBox::Critical;
    case platform::Icone::Pergunta:
      return QMessageBox::Question;
    case platform::Icone::Nenhum:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton BotaoQt(platform::Resposta r) {
  switch (r) {
    case platform::Resposta::Sim:
      return QMessageBox::Yes;
    case platform::Resposta::Nao:
      return QMessageBox::No;
    case platform::Resposta::Ok:
      return QMessageBox::Ok;
    case platform::Resposta::Cancelar:
      return QMessageBox::Cancel;
    case platform::Resposta::Nenhuma:
      break;
  }
  return QMessageBox::NoButton;
}

}  // namespace

platform::Resposta MostraCaixa(const platform::Mensagem& m, QWidget* dono) {
  QMessageBox caixa(m.semDono ? nullptr : dono);
  caixa.setWindowTitle(Q(m.titulo));
  caixa.setText(TextoQt(m.texto));
  caixa.setIcon(IconeQt(m.icone));
  // Each answer gets a button whose label comes from TextoDoBotao, replacing Qt's own text for
  // that button.
  for (auto r : RespostasDe(m.botoes)) caixa.addButton(BotaoQt(r))->setText(TextoDoBotao(r));
  // The default is set only when that answer is among the buttons added; a padrao outside the set
  // leaves Qt's choice.
  if (caixa.button(BotaoQt(m.padrao))) caixa.setDefaultButton(BotaoQt(m.padrao));
  caixa.exec();
  // The clicked button is mapped back to its answer. When no listed button was clicked,
  // RespostaSemBotao decides the result for that set of buttons.
  for (auto r : RespostasDe(m.botoes))
    if (caixa.clickedButton() && caixa.clickedButton() == caixa.button(BotaoQt(r))) return r;
  return RespostaSemBotao(m.botoes);
}

TFKOVADownload::TFKOVADownload(install::EstadoAtualizador& estado, Dependencias dep, Acoes acoes, QWidget* pai)
    : QWidget(pai), estado_(estado), dep_(std::move(dep)), acoes_(std::move(acoes)) {
  // An injected handler is used as is; without one, the window creates and owns its own, named
  // after the application.
  if (!dep_.tratador)
    tratadorProprio_ = std::make_unique<errors::TratadorAplicacao>(S(QCoreApplication::applicationName()));
  tratador_ = dep_.tratador ? dep_.tratador : tratadorProprio_.get();
  // The handler's previous display is kept so that the destructor can hand it back.
  exibeAnterior_ = tratador_->conecta(*this);
  setObjectName("FKOVADownload");
  montaJanela();
  // FormCreate reads and sets the widgets, so it must run after montaJanela.
  protegido([this] { FormCreate(); });
}

TFKOVADownload::~TFKOVADownload() {
  // The application-wide filter installed in montaJanela is removed first, so no key event reaches
  // a window that is being destroyed.
  if (qApp) qApp->removeEventFilter(this);
  FormDestroy();
  // Errors after this point have no window to show them in.
  tratador_->conecta(std::move(exibeAnterior_));
}

// --- construction ---------------------------------------------------------------

void TFKOVADownload::montaJanela() {
  setWindowTitle(kTituloJanela);
  setFixedSize(kLarguraJanela, kAlturaJanela);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  Atualizacao = montaPaginaAtualizacao();
  Agenda = montaPaginaAgenda();
  msgSistema = montaPaginaHistorico();
  PageControl1->addTab(Atualizacao, kPaginaAtualizacao);
  PageControl1->addTab(Agenda, kPaginaAgenda);
  PageControl1->addTab(msgSistema, kPaginaHistorico);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(2, 2, 2, 2);
  v->addWidget(PageControl1, 1);

  TimerAg = new QTimer(this);
  TimerAg->setObjectName("TimerAg");
  // The schedule timer ticks every 60000 ms, once a minute.
  TimerAg->setInterval(60000);
  connect(TimerAg, &QTimer::timeout, this, [this] { TimerAgTimer(); });
  montaBandeja();
  avisoFinalizando = CriaAvisoFinalizando(this);

  // Key preview: the window sees Alt+F12 before its controls.
  qApp->installEventFilter(this);
  if (auto* tela = QGuiApplication::primaryScreen())
    move(tela->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

QWidget* TFKOVADownload::montaConfiguracoes() {
  RzGroup3 = new QGroupBox(kGrupoConfiguracoes);
  RzGroup3->setObjectName("RzGroup3");
  RzPageControl1 = new QTabWidget(RzGroup3);
  RzPageControl1->setObjectName("RzPageControl1");

  // "   Atualização   ": filters, folders and transfer options.
  Proxy = new QWidget;
  Proxy->setObjectName("Proxy");
  GroupBox4 = new QGroupBox(kGrupoFiltro, Proxy);
  GroupBox4->setObjectName("GroupBox4");
  cboUF = new QComboBox(GroupBox4);
  cboUF->setObjectName("cboUF");
  for (const char* uf : kEstados) cboUF->addItem(uf);
  // No state is selected until doEstado applies the stored one.
  cboUF->setCurrentIndex(-1);
  chBeta = Caixa("chBeta", kCaixaBeta, GroupBox4);
  auto* hf = new QHBoxLayout(GroupBox4);
  hf->addWidget(cboUF);
  hf->addWidget(chBeta);

  RadioGroup1 = new QGroupBox(kGrupoArquivosEm, Proxy);
  RadioGroup1->setObjectName("RadioGroup1");
  grupoArquivosEm = new QButtonGroup(RadioGroup1);
  auto* hr = new QHBoxLayout(RadioGroup1);
  int n = 0;
  for (const char* t : kOpcoesArquivosEm) {
    auto* r = new QRadioButton(t, RadioGroup1);
    // Button ids are positions in kOpcoesArquivosEm, starting at 0; that id is the value stored as
    // configuracao.tipo.
    grupoArquivosEm->addButton(r, n++);
    hr->addWidget(r);
  }
  // idClicked fires only on a user click, not on setChecked.
  connect(grupoArquivosEm, &QButtonGroup::idClicked, this, [this](int i) { protegido([&] { escolheArquivosEm(i); }); });

  pasta = new QLabel(Proxy);
  pasta->setObjectName("pasta");
  CAMINHO_ESQUEMA = new QLabel(Proxy);
  CAMINHO_ESQUEMA->setObjectName("CAMINHO_ESQUEMA");
  ProgressBar = new QProgressBar(Proxy);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setMaximumHeight(12);
  ProgressBar->setTextVisible(false);
  chDescomInstaladores = Caixa("chDescomInstaladores", kCaixaDescompacta, Proxy);
  chFTP = Caixa("chFTP", kCaixaFtp, Proxy);
  chAcelerador = Caixa("chAcelerador", kCaixaAcelerador, Proxy);
  chPassivo = Caixa("chPassivo", kCaixaPassivo, Proxy);

  auto* gp = new QGridLayout(Proxy);
  gp->setContentsMargins(4, 2, 4, 2);
  gp->setVerticalSpacing(2);
  gp->addWidget(GroupBox4, 0, 0);
  gp->addWidget(RadioGroup1, 0, 1, 1, 2);
  gp->addWidget(new QLabel(kRotuloPasta, Proxy), 1, 0);
  gp->addWidget(pasta, 1, 1, 1, 2);
  gp->addWidget(new QLabel(kRotuloEsquema, Proxy), 2, 0);
  gp->addWidget(CAMINHO_ESQUEMA, 2, 1, 1, 2);
  gp->addWidget(chFTP, 3, 0);
  gp->addWidget(chAcelerador, 3, 1);
  gp->addWidget(chPassivo, 3, 2);
  gp->addWidget(chDescomInstaladores, 4, 0, 1, 3);
  gp->addWidget(ProgressBar, 5, 0, 1, 3);

  // "   Servidor Proxy   ".
  TabSheet4 = new QWidget;
  TabSheet4->setObjectName("TabSheet4");
  edProxyServer = Campo("edProxyServer", TabSheet4);
  edProxyPort = Campo("edProxyPort", TabSheet4);
  Button1 = Botao("Button1", kBotaoProxySistema, TabSheet4);
  Button1->setFixedWidth(28);
  connect(Button1, &QPushButton::clicked, this, [this] { protegido([&] { Button1Click(); }); });
  edProxyusername = Campo("edProxyusername", TabSheet4);
  edPassword = Campo("edPassword", TabSheet4);
  edPassword->setEchoMode(QLineEdit::Password);
  auto* gx = new QGridLayout(TabSheet4);
  gx->addWidget(new QLabel(kRotuloServidorProxy, TabSheet4), 0, 0);
  gx->addWidget(edProxyServer, 0, 1);
  gx->addWidget(new QLabel(kRotuloPortaProxy, TabSheet4), 0, 2);
  gx->addWidget(edProxyPort, 0, 3);
  gx->addWidget(Button1, 0, 4);
  gx->addWidget(new QLabel(kRotuloUsuarioProxy, TabSheet4), 1, 0);
  gx->addWidget(edProxyusername, 1, 1);
  gx->addWidget(new QLabel(kRotuloSenhaProxy, TabSheet4), 1, 2);
  gx->addWidget(edPassword, 1, 3);
  gx->setRowStretch(2, 1);

  RzPageControl1->addTab(Proxy, kPaginaConfiguracao);
  RzPageControl1->addTab(TabSheet4, kPaginaProxy);
  auto* l = new QVBoxLayout(RzGroup3);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(RzPageControl1);
  return RzGroup3;
}

QWidget* TFKOVADownload::montaPaginaAtualizacao() {
  auto* p = new QWidget;
  p->setObjectName("Atualizacao");

  gServidor = new QGroupBox(kGrupoServidor, p);
  gServidor->setObjectName("gServidor");
  cboServer = new QComboBox(gServidor);
  cboServer->setObjectName("cboServer");
  for (const auto& s : estado_.servidores) cboServer->addItem(Q(s.Nome));
  (new QHBoxLayout(gServidor))->addWidget(cboServer);
  // The signal is connected after the combo is filled, so filling it does not call
  // EscolheServidor.
  connect(cboServer, &QComboBox::currentIndexChanged, this,
          [this](int i) { protegido([&] { EscolheServidor(estado_, i); }); });

  RzGroup2 = new QGroupBox(kGrupoLista, p);
  RzGroup2->setObjectName("RzGroup2");
  lista = new QTableView(RzGroup2);
  lista->setObjectName("lista");
  modeloLista = new ModeloLista(estado_.lista, lista);
  lista->setModel(modeloLista);
  lista->setSelectionBehavior(QAbstractItemView::SelectRows);
  lista->setSelectionMode(QAbstractItemView::SingleSelection);
  lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lista->setShowGrid(false);
  lista->setWordWrap(false);
  lista->verticalHeader()->hide();
  lista->verticalHeader()->setDefaultSectionSize(17);
  QFont fonte("Tahoma");
  fonte.setPixelSize(11);
  lista->setFont(fonte);
  lista->setStyleSheet("QTableView { background-color: rgb(239, 239, 230); }");
  lista->horizontalHeader()->setMinimumSectionSize(18);
  for (std::size_t c = 0; c < catalog::kColunasLista.size(); ++c) {
    const auto& col = catalog::kColunasLista[c];
    // A column's width is its largura when positive and its maxima otherwise; the header is then
    // fixed, so the user cannot resize the columns.
    lista->setColumnWidth(static_cast<int>(c), col.largura > 0 ? col.largura : col.maxima);
  }
  lista->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  pAguarde = new QLabel(kAguarde, RzGroup2);
  pAguarde->setObjectName("pAguarde");
  pAguarde->setFrameStyle(QFrame::Panel | QFrame::Raised);
  pAguarde->setAutoFillBackground(true);
  pAguarde->setStyleSheet("QLabel { background: rgb(247, 222, 156); font-weight: bold; }");
  // The wait panel is placed by absolute geometry over the list and is not added to the layout;
  // mostraAguarde raises it above the table.
  pAguarde->setGeometry(180, 110, 360, 40);
  pAguarde->hide();
  auto* lg = new QVBoxLayout(RzGroup2);
  lg->setContentsMargins(1, 1, 1, 1);
  lg->addWidget(lista);

  lblVrs = new QGroupBox(p);
  lblVrs->setObjectName("lblVrs");
  BTNVERIFICA = Botao("BTNVERIFICA", kBotaoVerifica, lblVrs);
  BTNDOWNLOAD = Botao("BTNDOWNLOAD", kBotaoDownload, lblVrs);
  // These two go through executaOperacao, which passes the error handler itself, rather than
  // through protegido.
  connect(BTNVERIFICA, &QPushButton::clicked, this, [this] { executaOperacao(acoes_.verifica); });
  connect(BTNDOWNLOAD, &QPushButton::clicked, this, [this] { executaOperacao(acoes_.download); });
  btnSair = Botao("btnSair", kBotaoFechar, lblVrs);
  // Closing here goes through closeEvent, so it has the same rules as closing the window.
  connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
  auto* lb = new QVBoxLayout(lblVrs);
  lb->addWidget(BTNVERIFICA);
  lb->addWidget(BTNDOWNLOAD);
  lb->addStretch(1);
  lb->addWidget(btnSair);

  lblStatus = new QLabel(p);
  lblStatus->setObjectName("lblStatus");
  Pro = new QProgressBar(p);
  Pro->setObjectName("Pro");
  Pro->setRange(0, 100);
  Pro->setValue(0);
  lblBaixando = new QLabel(kBaixandoInicial, p);
  lblBaixando->setObjectName("lblBaixando");
  lblBaixando->hide();

  auto* g = new QGridLayout(p);
  g->setContentsMargins(2, 2, 2, 2);
  g->setSpacing(4);
  g->addWidget(montaConfiguracoes(), 0, 0);
  auto* direita = new QVBoxLayout;
  direita->addWidget(gServidor);
  direita->addWidget(lblVrs, 1);
  g->addLayout(direita, 0, 1);
  g->addWidget(RzGroup2, 1, 0, 1, 2);
  auto* status = new QHBoxLayout;
  status->addWidget(lblStatus, 1);
  status->addWidget(lblBaixando);
  g->addLayout(status, 2, 0, 1, 2);
  g->addWidget(Pro, 3, 0, 1, 2);
  g->setColumnStretch(0, 1);
  g->setRowStretch(1, 1);
  return p;
}

QWidget* TFKOVADownload::montaPaginaAgenda() {
  auto* p = new QWidget;
  p->setObjectName("Agenda");
  lvSemana = ListaMarcavel("lvSemana", p);
  for (const auto& dia : schedule::NomesDiasSemana()) AdicionaItemMarcavel(lvSemana, Q(dia));
  lvHora = ListaMarcavel("lvHora", p);
  // One item for each half hour: j runs from 0 to 47, and ChaveHora(j) gives the label.
  for (int j = 0; j < 48; ++j) AdicionaItemMarcavel(lvHora, Q(schedule::ChaveHora(j)));
  // The filter lets Enter toggle the current item in the two lists.
  lvSemana->installEventFilter(this);
  lvHora->installEventFilter(this);
  for (auto* l : {lvSemana, lvHora})
    connect(l, &QListWidget::itemChanged, this, [this] { protegido([&] { agendaAlterada(); }); });

  btnInstalar = Botao("btnInstalar", kBotaoInstalar, p);
  btnDesinstalar = Botao("btnDesinstalar", kBotaoDesinstalar, p);
  btnDesinstalar->hide();
  connect(btnInstalar, &QPushButton::clicked, this, [this] { protegido([&] { btnInstalarClick(); }); });
  connect(btnDesinstalar, &QPushButton::clicked, this, [this] { protegido([&] { btnDesinstalarClick(); }); });
  cbTipoInstAg = new QComboBox(p);
  cbTipoInstAg->setObjectName("cbTipoInstAg");
  for (const char* t : kTiposAgenda) cbTipoInstAg->addItem(t);
  // Index 1 is the type that aplicaArgumentos uses for every request other than the service type.
  cbTipoInstAg->setCurrentIndex(1);
  // activated fires only on the user's choice, so setCurrentIndex calls do not reach
  // cbTipoInstAgChange.
  connect(cbTipoInstAg, &QComboBox::activated, this, [this] { protegido([&] { cbTipoInstAgChange(); }); });
  btnConfigAutenticaUsuarioWindows = Botao("btnConfigAutenticaUsuarioWindows", kBotaoUsuarioRede, p);
  connect(btnConfigAutenticaUsuarioWindows, &QPushButton::clicked, this, [this] {
    // The credentials action is optional; when it is empty, the button does nothing.
    if (acoes_.credenciais) protegido([&] { acoes_.credenciais(); });
  });

  auto* dias = new QGroupBox(kGrupoDias, p);
  (new QVBoxLayout(dias))->addWidget(lvSemana);
  auto* horas = new QGroupBox(kGrupoHorarios, p);
  (new QVBoxLayout(horas))->addWidget(lvHora);
  auto* botoes = new QHBoxLayout;
  botoes->addWidget(new QLabel(kRotuloTipoAgenda, p));
  botoes->addWidget(cbTipoInstAg);
  botoes->addWidget(btnConfigAutenticaUsuarioWindows);
  botoes->addStretch(1);
  botoes->addWidget(btnInstalar);
  botoes->addWidget(btnDesinstalar);
  auto* g = new QGridLayout(p);
  g->addWidget(dias, 0, 0);
  g->addWidget(horas, 0, 1);
  g->setColumnStretch(1, 4);
  g->addLayout(botoes, 1, 0, 1, 2);
  return p;
}

QWidget* TFKOVADownload::montaPaginaHistorico() {
  auto* p = new QWidget;
  p->setObjectName("msgSistema");
  memoMsg = new QPlainTextEdit(p);
  memoMsg->setObjectName("memoMsg");
  memoMsg->setReadOnly(true);
  memoMsg->setLineWrapMode(QPlainTextEdit::NoWrap);
  memoMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  btnSalvaMsg = Botao("btnSalvaMsg", kBotaoSalvar, p);
  btnLimpaMsg = Botao("btnLimpaMsg", kBotaoLimpar, p);
  connect(btnSalvaMsg, &QPushButton::clicked, this, [this] { protegido([&] { btnSalvaMsgClick(); }); });
  connect(btnLimpaMsg, &QPushButton::clicked, this, [this] { protegido([&] { btnLimpaMsgClick(); }); });
  auto* v = new QVBoxLayout(p);
  v->addWidget(memoMsg, 1);
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  h->addWidget(btnSalvaMsg);
  h->addWidget(btnLimpaMsg);
  v->addLayout(h);
  return p;
}

// --- lifecycle ------------------------------------------------------------------

void TFKOVADownload::FormCreate() {
  tratador_->instala(errors::Tratamento::TrataExcecao);
  // The beta box stays hidden until Alt+F12 toggles it.
  chBeta->hide();
  // The configuration path is asked of dep_ each time it is needed rather than stored once.
  confdb_ = std::make_unique<schedule::TCONFDB>([this] { return std::filesystem::path(dep_.pastaConfiguracao()); });
  leProxi();
  PageControl1->setCurrentWidget(Atualizacao);
  if (dep_.detectaAgenda) defineAgendaInstalada(static_cast<ModoAgenda>(dep_.detectaAgenda(*this)));
  // Arguments are applied after the installed schedule has been detected, because they may click
  // Instalar and the default depends on that state.
  aplicaArgumentos();
  btnLimpaMsgClick();
  MostraAgenda();
  HabilitaControles(true);
  if (agendaInstalada()) {
    // With a schedule installed, the application mode starts hidden, with the tray icon shown and
    // the minute timer running; any other mode hides the icon and stops the timer.
    iniciaOculta_ = modoAplicacao();
    TrayIcon1->setVisible(modoAplicacao());
    if (modoAplicacao())
      TimerAg->start();
    else
      TimerAg->stop();
    SetMensagem(*this, "", false);
    SetMensagem_e_Balloon(*this, kMinimizado, false);
  } else {
    TimerAg->stop();
    // Without a schedule, a machine that is not the server and whose module is not released is
    // marked as refused.
    if (!ehServidor() && dep_.moduloLiberado && !dep_.moduloLiberado(*this)) recusada_ = true;
  }
}

bool TFKOVADownload::ehServidor() const { return EhServidor(dep_.pastaConfiguracao()); }

void TFKOVADownload::aplicaArgumentos() {
  // The default passed depends on whether Instalar is hidden, which means a schedule is installed.
  const auto modo = schedule::ModoPedidoNaLinhaComando(
      dep_.argumentos, btnInstalar->isHidden() ? ModoAgenda::Aplicacao : ModoAgenda::Nenhum);
  if (modo == ModoAgenda::Nenhum) return;
  // Servico selects index 0 and any other mode selects 1; clicking the button runs the same
  // handler as a user click.
  cbTipoInstAg->setCurrentIndex(modo == ModoAgenda::Servico ? 0 : 1);
  btnInstalar->click();
}

void TFKOVADownload::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // mostrada_ makes FormShow run only on the first show; Finalizar also uses it to know whether
  // the settings were ever read.
  if (mostrada_) return;
  mostrada_ = true;
  protegido([this] { FormShow(); });
}

void TFKOVADownload::FormShow() {
  lblVrs->setTitle(Q(TituloVersao(dep_.versao)));
  leDownloadFtp();
  // When the catalog cannot fill the list, the built-in default list is used.
  if (!PreencheListaDoCatalogo(estado_, acoes_.buscaCatalogo)) PreencheListaPadrao(estado_.lista);
  atualizaLista();
}

bool TFKOVADownload::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) protegido([this] { FormActivate(); });
  return QWidget::event(e);
}

void TFKOVADownload::FormActivate() {
  const auto data = platform::DataModificacao(dep_.arquivoProprio);
  // When the window's own file is missing or has no modification date, the title is left
  // unchanged.
  if (!platform::ArquivoExiste(dep_.arquivoProprio) || !data) return;
  setWindowTitle(Q(TituloAtivado(dep_.versao, *data)));
}

void TFKOVADownload::closeEvent(QCloseEvent* e) {
  // A failed write of the settings is shown and keeps the window open.
  bool fecha = false;
  protegido([&] {
    if (!FormCloseQuery()) return;
    FormClose();
    fecha = true;
  });
  // In application mode a close only hides the window (FormClose does that), so the event is
  // ignored.
  const bool termina = fecha && !modoAplicacao();
  // The event is accepted only when idle. When busy, it is ignored, and encerra hides the window
  // and marks the run to finish once the operation returns.
  if (termina && !estado_.EmUso)
    e->accept();
  else
    e->ignore();
  if (termina) encerra();
}

bool TFKOVADownload::FormCloseQuery() {
  // With a schedule installed, closing never asks, even while busy.
  if (btnInstalar->isHidden()) return true;
  if (!estado_.EmUso) return true;
  return perguntaFinalizar();
}

void TFKOVADownload::FormClose() {
  if (modoAplicacao()) {
    hide();
    // Events are pumped right after hiding, so the window disappears before the schedule is
    // written.
    processMessages();
    SetMensagem(*this, "", false);
    SetMensagem_e_Balloon(*this, kMinimizado, false);
    // The schedule is written and then read back, so confdb_ holds what was stored.
    GravaAgenda();
    confdb_->carregaConf();
  }
  TransfereAgenda();
  gravaConfiguracao();
}

void TFKOVADownload::FormDestroy() {
  // The guard makes the saves run once, even if FormDestroy is reached more than once.
  if (destruida_) return;
  destruida_ = true;
  protegido([this] {
    if (confdb_) GravaAgenda();
    // The history is stored with the injected clock's current time, not the system clock's.
    schedule::SalvaHistorico(linhasHistorico(), dep_.pastaConfiguracao(), dep_.relogio->agora());
  });
  confdb_.reset();
}

// --- busy / idle ----------------------------------------------------------------

void TFKOVADownload::HabilitaControles(bool idle) {
  estado_.EmUso = !idle;
  // The tray icon animates only while busy and only when a schedule is installed.
  animaBandeja(!idle && agendaInstalada());
  cursorOcupado(!idle);
  processMessages();
  // Busy-sensitive controls are looked up by object name; a name with no matching child is
  // skipped.
  for (const char* nome : kControlesDeOcupado)
    if (auto* w = findChild<QWidget*>(nome)) w->setEnabled(idle);
  if (!btnInstalar->isHidden()) btnInstalar->setEnabled(idle);
  if (!btnDesinstalar->isHidden()) btnDesinstalar->setEnabled(idle);
  // The schedule type can be changed only while no schedule is installed, whatever the busy state.
  cbTipoInstAg->setEnabled(btnDesinstalar->isHidden());
  habilitaCredenciais();
  // The close button stays enabled even during an operation; closeEvent decides what happens.
  btnSair->setEnabled(true);
}

void TFKOVADownload::executaOperacao(const std::function<void()>& operacao) {
  ExecutaOperacao(*this, *tratador_, operacao);
  // A Finalizar that arrived during the operation is completed only after the operation returns.
  if (finalizando_) emit terminar();
}

// --- list -----------------------------------------------------------------------

void TFKOVADownload::atualizaLista() {
  modeloLista->recarrega();
  // The row count is remembered so that processMessages can tell when the model grew or shrank.
  linhasMostradas_ = modeloLista->rowCount();
}

// --- history and tray -------------------------------------------------------------

std::vector<std::string> TFKOVADownload::linhasHistorico() const {
  std::vector<std::string> r;
  const QStringList linhas = memoMsg->toPlainText().split('\n');
  // An empty document gives no lines; without this check, split would yield one empty string.
  if (memoMsg->document()->isEmpty()) return r;
  for (const auto& l : linhas) r.push_back(S(l));
  return r;
}

void TFKOVADownload::btnLimpaMsgClick() { memoMsg->clear(); }

void TFKOVADownload::btnSalvaMsgClick() {
  QFileDialog d(this, kTituloSalvaHistorico);
  PreparaDialogoArquivos(d);
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setNameFilter(kFiltroSalvaHistorico);
  d.setDefaultSuffix("txt");
  d.selectFile(kNomeSalvaHistorico);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
  schedule::GravaLinhas(std::filesystem::path(d.selectedFiles().first().toStdString()), linhasHistorico());
}

void TFKOVADownload::alternaBeta() {
  // Each toggle also unchecks the box, so beta is never left checked after the box is shown or
  // hidden.
  chBeta->setVisible(chBeta->isHidden());
  chBeta->setChecked(false);
}

bool TFKOVADownload::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(alvo, e);
  auto* k = static_cast<QKeyEvent*>(e);
  auto* w = qobject_cast<QWidget*>(alvo);
  // Alt+F12 counts only for widgets in this window, and only with Alt alone held (an exact
  // modifier match).
  if (w && w->window() == this && k->key() == Qt::Key_F12 && k->modifiers() == Qt::AltModifier) {
    alternaBeta();
    return true;
  }
  if ((alvo == lvSemana || alvo == lvHora) && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
    auto* l = static_cast<QListWidget*>(alvo);
    if (auto* i = l->currentItem(); i && i->isSelected())
      i->setCheckState(i->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    // Enter is consumed in the day and hour lists even when no selected item is toggled.
    return true;
  }
  return QWidget::eventFilter(alvo, e);
}

void TFKOVADownload::keyPressEvent(QKeyEvent* e) { QWidget::keyPressEvent(e); }

// --- UI port --------------------------------------------------------------------

// While the program ends nobody answers: the text goes to the history and the default button counts.
platform::Resposta TFKOVADownload::caixaMensagem(const platform::Mensagem& m) {
  if (!finalizando_) return MostraCaixa(m, this);
  // With nobody to answer, the text goes to the history, and the message's default answer is
  // returned as if it had been clicked.
  platform::SetMensagem(*this, m.texto, true);
  return m.padrao;
}

void TFKOVADownload::adicionaHistorico(const std::string& linha) {
  // appendPlainText would open a paragraph before the first line.
  if (memoMsg->document()->isEmpty() && !primeiraLinhaEscrita_) {
    memoMsg->setPlainText(Q(linha));
    primeiraLinhaEscrita_ = true;
  } else {
    memoMsg->appendPlainText(Q(linha));
  }
}

void TFKOVADownload::mostraBalao(const std::string& texto) {
  // Without a visible tray icon or a system tray, the balloon text is dropped.
  if (TrayIcon1->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
    TrayIcon1->showMessage(kTituloBalao, TextoQt(texto), QSystemTrayIcon::Information);
}

void TFKOVADownload::defineStatus(const std::string& texto) { lblStatus->setText(Q(texto)); }

void TFKOVADownload::defineBaixando(const std::string& texto) {
  lblBaixando->setText(Q(texto));
  // An empty text hides the label instead of leaving an empty space.
  lblBaixando->setVisible(!texto.empty());
}

void TFKOVADownload::mostraAguarde(bool visivel) {
  pAguarde->setVisible(visivel);
  if (visivel) pAguarde->raise();
}

void TFKOVADownload::defineProgresso(platform::Barra barra, std::int64_t posicao, std::int64_t maximo) {
  // Barra::Pro picks the main bar; any other value picks the bar on the settings page.
  QProgressBar* b = barra == platform::Barra::Pro ? Pro : ProgressBar;
  const auto faixa = EscalaBarra(posicao, maximo);
  // When EscalaBarra gives no range, the bar shows 0 out of 100.
  b->setRange(0, faixa ? faixa->maximo : 100);
  b->setValue(faixa ? faixa->posicao : 0);
}

void TFKOVADownload::processMessages() {
  // A run fills and ticks the rows under the view: show them as they are now.
  if (modeloLista->rowCount() != linhasMostradas_)
    atualizaLista();
  else
    lista->viewport()->update();
  // processEvents can run other handlers, including timer ticks and clicks, before this call
  // returns.
  QCoreApplication::processEvents();
}

void TFKOVADownload::cursorOcupado(bool ocupado) {
  // Qt stacks override cursors, so the flag keeps each set paired with exactly one restore.
  if (ocupado == cursorOcupado_) return;
  cursorOcupado_ = ocupado;
  if (ocupado)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

}  // namespace kova::app

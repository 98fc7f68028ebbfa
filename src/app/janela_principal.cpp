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
#include "app/lista_inicial.h"
#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/ini_file.h"
#include "schedule/log_download.h"

namespace kova::app {

namespace {

const char* const kTituloJanela = "Atualizador de Sistemas - Quintara S/C Software Ltda - [*.zip]";
const char* const kTituloBalao = "Atualizador de Sistemas - KOVA 8.0";
const char* const kMinimizado = "Atualizador minimizado na bandeja do sistema.";

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Texts of the system use "\r" as a line break.
QString TextoDeCaixa(const std::string& s) {
  QString t = Q(s);
  t.replace("\r\n", "\n");
  t.replace('\r', '\n');
  return t;
}

const std::array<const char*, 28> kEstados = {"TODOS", "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                              "MA",    "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI", "RJ",
                                              "RN",    "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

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

std::vector<platform::Resposta> RespostasDe(platform::Botoes b) {
  using platform::Resposta;
  switch (b) {
    case platform::Botoes::Ok:
      return {Resposta::Ok};
    case platform::Botoes::OkCancelar:
      return {Resposta::Ok, Resposta::Cancelar};
    case platform::Botoes::SimNao:
      return {Resposta::Sim, Resposta::Nao};
    case platform::Botoes::SimNaoCancelar:
      return {Resposta::Sim, Resposta::Nao, Resposta::Cancelar};
  }
  return {Resposta::Ok};
}

}  // namespace

platform::Resposta MostraCaixa(const platform::Mensagem& m, QWidget* dono) {
  QMessageBox caixa(m.semDono ? nullptr : dono);
  caixa.setWindowTitle(Q(m.titulo));
  caixa.setText(TextoDeCaixa(m.texto));
  caixa.setIcon(IconeQt(m.icone));
  for (auto r : RespostasDe(m.botoes)) caixa.addButton(BotaoQt(r));
  if (caixa.button(BotaoQt(m.padrao))) caixa.setDefaultButton(BotaoQt(m.padrao));
  caixa.exec();
  for (auto r : RespostasDe(m.botoes))
    if (caixa.clickedButton() && caixa.clickedButton() == caixa.button(BotaoQt(r))) return r;
  // Closed without a button (Esc): the box's cancel, or its only OK.
  return m.botoes == platform::Botoes::Ok ? platform::Resposta::Ok : platform::Resposta::Cancelar;
}

TFKOVADownload::TFKOVADownload(install::EstadoAtualizador& estado, Dependencias dep, Acoes acoes, QWidget* pai)
    : QWidget(pai), estado_(estado), dep_(std::move(dep)), acoes_(std::move(acoes)) {
  if (!dep_.tratador)
    tratadorProprio_ = std::make_unique<errors::TratadorAplicacao>(S(QCoreApplication::applicationName()));
  tratador_ = dep_.tratador ? dep_.tratador : tratadorProprio_.get();
  exibeAnterior_ = tratador_->conecta(*this);
  setObjectName("FKOVADownload");
  montaJanela();
  protegido([this] { FormCreate(); });
}

TFKOVADownload::~TFKOVADownload() {
  if (qApp) qApp->removeEventFilter(this);
  FormDestroy();
  // Errors after this point have no window to show them in.
  tratador_->conecta(std::move(exibeAnterior_));
}

// --- construction ---------------------------------------------------------------

void TFKOVADownload::montaJanela() {
  setWindowTitle(kTituloJanela);
  setFixedSize(775, 611);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  Atualizacao = montaPaginaAtualizacao();
  Agenda = montaPaginaAgenda();
  msgSistema = montaPaginaHistorico();
  PageControl1->addTab(Atualizacao, "Atualizações");
  PageControl1->addTab(Agenda, "Agendamento");
  PageControl1->addTab(msgSistema, "Histórico de Mensagens");

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(2, 2, 2, 2);
  v->addWidget(PageControl1, 1);

  TimerAg = new QTimer(this);
  TimerAg->setObjectName("TimerAg");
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
  RzGroup3 = new QGroupBox("Configurações");
  RzGroup3->setObjectName("RzGroup3");
  RzPageControl1 = new QTabWidget(RzGroup3);
  RzPageControl1->setObjectName("RzPageControl1");

  // "   Atualização   ": filters, folders and transfer options.
  Proxy = new QWidget;
  Proxy->setObjectName("Proxy");
  GroupBox4 = new QGroupBox(" Filtrar: ", Proxy);
  GroupBox4->setObjectName("GroupBox4");
  cboUF = new QComboBox(GroupBox4);
  cboUF->setObjectName("cboUF");
  for (const char* uf : kEstados) cboUF->addItem(uf);
  cboUF->setCurrentIndex(-1);
  chBeta = Caixa("chBeta", "Vrs. Beta", GroupBox4);
  auto* hf = new QHBoxLayout(GroupBox4);
  hf->addWidget(cboUF);
  hf->addWidget(chBeta);

  RadioGroup1 = new QGroupBox("Arquivos em:", Proxy);
  RadioGroup1->setObjectName("RadioGroup1");
  grupoArquivosEm = new QButtonGroup(RadioGroup1);
  auto* hr = new QHBoxLayout(RadioGroup1);
  int n = 0;
  for (const char* t : {"Local", "Servidor", "Outros"}) {
    auto* r = new QRadioButton(t, RadioGroup1);
    grupoArquivosEm->addButton(r, n++);
    hr->addWidget(r);
  }
  connect(grupoArquivosEm, &QButtonGroup::idClicked, this, [this](int i) { protegido([&] { escolheArquivosEm(i); }); });

  pasta = new QLabel(Proxy);
  pasta->setObjectName("pasta");
  CAMINHO_ESQUEMA = new QLabel(Proxy);
  CAMINHO_ESQUEMA->setObjectName("CAMINHO_ESQUEMA");
  ProgressBar = new QProgressBar(Proxy);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setMaximumHeight(12);
  ProgressBar->setTextVisible(false);
  chDescomInstaladores =
      Caixa("chDescomInstaladores", "Descompactar instaladores automaticamente ao termino do download", Proxy);
  chFTP = Caixa("chFTP", "Baixar por FTP", Proxy);
  chAcelerador = Caixa("chAcelerador", "Baixar Usando Acelerador", Proxy);
  chPassivo = Caixa("chPassivo", "Passive", Proxy);

  auto* gp = new QGridLayout(Proxy);
  gp->setContentsMargins(4, 2, 4, 2);
  gp->setVerticalSpacing(2);
  gp->addWidget(GroupBox4, 0, 0);
  gp->addWidget(RadioGroup1, 0, 1, 1, 2);
  gp->addWidget(new QLabel("Arquivos atualizados em:", Proxy), 1, 0);
  gp->addWidget(pasta, 1, 1, 1, 2);
  gp->addWidget(new QLabel("Definição de tabelas em:", Proxy), 2, 0);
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
  Button1 = Botao("Button1", "?", TabSheet4);
  Button1->setFixedWidth(28);
  connect(Button1, &QPushButton::clicked, this, [this] { protegido([&] { Button1Click(); }); });
  edProxyusername = Campo("edProxyusername", TabSheet4);
  edPassword = Campo("edPassword", TabSheet4);
  edPassword->setEchoMode(QLineEdit::Password);
  auto* gx = new QGridLayout(TabSheet4);
  gx->addWidget(new QLabel("Servidor:", TabSheet4), 0, 0);
  gx->addWidget(edProxyServer, 0, 1);
  gx->addWidget(new QLabel("Porta:", TabSheet4), 0, 2);
  gx->addWidget(edProxyPort, 0, 3);
  gx->addWidget(Button1, 0, 4);
  gx->addWidget(new QLabel("Usuário:", TabSheet4), 1, 0);
  gx->addWidget(edProxyusername, 1, 1);
  gx->addWidget(new QLabel("Senha:", TabSheet4), 1, 2);
  gx->addWidget(edPassword, 1, 3);
  gx->setRowStretch(2, 1);

  RzPageControl1->addTab(Proxy, "   Atualização   ");
  RzPageControl1->addTab(TabSheet4, "   Servidor Proxy   ");
  auto* l = new QVBoxLayout(RzGroup3);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(RzPageControl1);
  return RzGroup3;
}

QWidget* TFKOVADownload::montaPaginaAtualizacao() {
  auto* p = new QWidget;
  p->setObjectName("Atualizacao");

  gServidor = new QGroupBox(" Selecione o Servidor para Download ", p);
  gServidor->setObjectName("gServidor");
  cboServer = new QComboBox(gServidor);
  cboServer->setObjectName("cboServer");
  for (const auto& s : estado_.servidores) cboServer->addItem(Q(s.Nome));
  (new QHBoxLayout(gServidor))->addWidget(cboServer);
  connect(cboServer, &QComboBox::currentIndexChanged, this, [this](int i) {
    protegido([&] {
      const auto& s = estado_.servidores[i == 0 ? 0 : 1];
      estado_.ServidorHTTP = s.HTTP;
      estado_.ServidorFTP = s.FTP;
    });
  });

  RzGroup2 = new QGroupBox("Arquivos para Download", p);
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
    lista->setColumnWidth(static_cast<int>(c), col.largura > 0 ? col.largura : col.maxima);
  }
  lista->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  pAguarde = new QLabel("           Aguarde, Verificando Arquivos ...", RzGroup2);
  pAguarde->setObjectName("pAguarde");
  pAguarde->setFrameStyle(QFrame::Panel | QFrame::Raised);
  pAguarde->setAutoFillBackground(true);
  pAguarde->setStyleSheet("QLabel { background: rgb(247, 222, 156); font-weight: bold; }");
  pAguarde->setGeometry(180, 110, 360, 40);
  pAguarde->hide();
  auto* lg = new QVBoxLayout(RzGroup2);
  lg->setContentsMargins(1, 1, 1, 1);
  lg->addWidget(lista);

  lblVrs = new QGroupBox(p);
  lblVrs->setObjectName("lblVrs");
  BTNVERIFICA = Botao("BTNVERIFICA", "Verificar Atualizações", lblVrs);
  BTNDOWNLOAD = Botao("BTNDOWNLOAD", "Efetuar Downloads", lblVrs);
  connect(BTNVERIFICA, &QPushButton::clicked, this, [this] { executaOperacao(acoes_.verifica); });
  connect(BTNDOWNLOAD, &QPushButton::clicked, this, [this] { executaOperacao(acoes_.download); });
  btnSair = Botao("btnSair", "Fechar", lblVrs);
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
  lblBaixando = new QLabel("Baixando 1 de 9", p);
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
  for (int j = 0; j < 48; ++j) AdicionaItemMarcavel(lvHora, Q(schedule::ChaveHora(j)));
  lvSemana->installEventFilter(this);
  lvHora->installEventFilter(this);
  for (auto* l : {lvSemana, lvHora})
    connect(l, &QListWidget::itemChanged, this, [this] { protegido([&] { agendaAlterada(); }); });

  btnInstalar = Botao("btnInstalar", "&Instalar Agendamento", p);
  btnDesinstalar = Botao("btnDesinstalar", "&Desinstalar Agendamento", p);
  btnDesinstalar->hide();
  connect(btnInstalar, &QPushButton::clicked, this, [this] { protegido([&] { btnInstalarClick(); }); });
  connect(btnDesinstalar, &QPushButton::clicked, this, [this] { protegido([&] { btnDesinstalarClick(); }); });
  cbTipoInstAg = new QComboBox(p);
  cbTipoInstAg->setObjectName("cbTipoInstAg");
  cbTipoInstAg->addItems({"Serviço", "Aplicação"});
  cbTipoInstAg->setCurrentIndex(1);
  connect(cbTipoInstAg, &QComboBox::activated, this, [this] { protegido([&] { cbTipoInstAgChange(); }); });
  btnConfigAutenticaUsuarioWindows = Botao("btnConfigAutenticaUsuarioWindows", "Usuário de Rede...", p);
  connect(btnConfigAutenticaUsuarioWindows, &QPushButton::clicked, this, [this] {
    if (acoes_.credenciais) protegido([&] { acoes_.credenciais(); });
  });

  auto* dias = new QGroupBox("Dias da Semana", p);
  (new QVBoxLayout(dias))->addWidget(lvSemana);
  auto* horas = new QGroupBox("Horários", p);
  (new QVBoxLayout(horas))->addWidget(lvHora);
  auto* botoes = new QHBoxLayout;
  botoes->addWidget(new QLabel("Tipo de instalação:", p));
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
  btnSalvaMsg = Botao("btnSalvaMsg", "&Salvar", p);
  btnLimpaMsg = Botao("btnLimpaMsg", "&Limpar", p);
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
  chBeta->hide();
  confdb_ = std::make_unique<schedule::TCONFDB>([this] { return std::filesystem::path(dep_.pastaConfiguracao()); });
  leProxi();
  PageControl1->setCurrentWidget(Atualizacao);
  if (dep_.detectaAgenda) defineAgendaInstalada(static_cast<ModoAgenda>(dep_.detectaAgenda(*this)));
  aplicaArgumentos();
  btnLimpaMsgClick();
  MostraAgenda();
  HabilitaControles(true);
  if (agendaInstalada()) {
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
    if (!ehServidor() && dep_.moduloLiberado && !dep_.moduloLiberado(*this)) recusada_ = true;
  }
}

// Only the server runs without the main module's authorization; an unreadable KOVA.INI means a terminal.
bool TFKOVADownload::ehServidor() const {
  try {
    platform::IniFile kova(schedule::ArquivoKovaIni(dep_.pastaConfiguracao()));
    return platform::Maiusculas(platform::Trim(kova.ReadString("KOVA", "Tipo", "TERMINAL"))) == "SERVIDOR";
  } catch (const std::exception&) {
    return false;
  }
}

void TFKOVADownload::aplicaArgumentos() {
  if (dep_.argumentos.size() < 3 || btnInstalar->isHidden()) return;
  const std::string& p = dep_.argumentos[2];
  if (p != "/instalar_servico" && p != "/instalar_aplicacao") return;
  cbTipoInstAg->setCurrentIndex(p == "/instalar_servico" ? 0 : 1);
  btnInstalar->click();
}

void TFKOVADownload::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (mostrada_) return;
  mostrada_ = true;
  protegido([this] { FormShow(); });
}

void TFKOVADownload::FormShow() {
  lblVrs->setTitle(Q("Versão: " + dep_.versao + " [*.zip]"));
  leDownloadFtp();
  if (!PreencheListaDoCatalogo(estado_, acoes_.buscaCatalogo)) PreencheListaPadrao(estado_.lista);
  atualizaLista();
}

bool TFKOVADownload::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) protegido([this] { FormActivate(); });
  return QWidget::event(e);
}

void TFKOVADownload::FormActivate() {
  const auto data = platform::DataModificacao(dep_.arquivoProprio);
  if (!platform::ArquivoExiste(dep_.arquivoProprio) || !data) return;
  char hms[16];
  std::snprintf(hms, sizeof hms, " %02d:%02d:%02d", data->hora, data->minuto, data->segundo);
  setWindowTitle(
      Q("KOVA 8.0 - " + dep_.versao + " [*.zip] - ATUALIZADOR - Atualizado dia " + platform::FormataData(*data) + hms));
}

void TFKOVADownload::closeEvent(QCloseEvent* e) {
  // A failed write of the settings is shown and keeps the window open.
  bool fecha = false;
  protegido([&] {
    if (!FormCloseQuery()) return;
    FormClose();
    fecha = true;
  });
  const bool termina = fecha && !modoAplicacao();
  if (termina && !estado_.EmUso)
    e->accept();
  else
    e->ignore();
  if (termina) encerra();
}

bool TFKOVADownload::FormCloseQuery() {
  if (btnInstalar->isHidden()) return true;
  if (!estado_.EmUso) return true;
  return perguntaFinalizar();
}

void TFKOVADownload::FormClose() {
  if (modoAplicacao()) {
    hide();
    processMessages();
    SetMensagem(*this, "", false);
    SetMensagem_e_Balloon(*this, kMinimizado, false);
    GravaAgenda();
    confdb_->carregaConf();
  }
  TransfereAgenda();
  gravaConfiguracao();
}

void TFKOVADownload::FormDestroy() {
  if (destruida_) return;
  destruida_ = true;
  protegido([this] {
    if (confdb_) GravaAgenda();
    schedule::SalvaHistorico(linhasHistorico(), dep_.pastaConfiguracao(), dep_.relogio->agora());
  });
  confdb_.reset();
}

// --- busy / idle ----------------------------------------------------------------

void TFKOVADownload::HabilitaControles(bool idle) {
  estado_.EmUso = !idle;
  animaBandeja(!idle && agendaInstalada());
  cursorOcupado(!idle);
  processMessages();
  for (QWidget* w : std::initializer_list<QWidget*>{cboUF,         chBeta,       RadioGroup1, chDescomInstaladores,
                                                    edProxyServer, edProxyPort,  Button1,     edProxyusername,
                                                    edPassword,    chAcelerador, chFTP,       chPassivo,
                                                    lista,         cboServer,    BTNVERIFICA, BTNDOWNLOAD,
                                                    lvSemana,      lvHora,       btnSalvaMsg, btnLimpaMsg})
    w->setEnabled(idle);
  if (!btnInstalar->isHidden()) btnInstalar->setEnabled(idle);
  if (!btnDesinstalar->isHidden()) btnDesinstalar->setEnabled(idle);
  cbTipoInstAg->setEnabled(btnDesinstalar->isHidden());
  habilitaCredenciais();
  btnSair->setEnabled(true);
}

void TFKOVADownload::executaOperacao(const std::function<void()>& operacao) {
  if (!operacao) return;
  protegido([&] {
    HabilitaControles(false);
    // The operation's error is shown before the controls come back.
    protegido([&] {
      paraEstado();
      operacao();
    });
    atualizaLista();
    HabilitaControles(true);
  });
  if (finalizando_) emit terminar();
}

// --- list -----------------------------------------------------------------------

void TFKOVADownload::atualizaLista() {
  modeloLista->recarrega();
  linhasMostradas_ = modeloLista->rowCount();
}

// --- history and tray -------------------------------------------------------------

std::vector<std::string> TFKOVADownload::linhasHistorico() const {
  std::vector<std::string> r;
  const QStringList linhas = memoMsg->toPlainText().split('\n');
  if (memoMsg->document()->isEmpty()) return r;
  for (const auto& l : linhas) r.push_back(S(l));
  return r;
}

void TFKOVADownload::btnLimpaMsgClick() { memoMsg->clear(); }

void TFKOVADownload::btnSalvaMsgClick() {
  QFileDialog d(this, "Atualizador do KOVA 8.0 - Salvar Histórico de Mensagens ");
  PreparaDialogoArquivos(d);
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setNameFilter("Documentos de Texto (*.txt)");
  d.setDefaultSuffix("txt");
  d.selectFile("Histórico de Mensagens do Atualizador KOVA 8");
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
  schedule::GravaLinhas(std::filesystem::path(d.selectedFiles().first().toStdString()), linhasHistorico());
}

void TFKOVADownload::alternaBeta() {
  chBeta->setVisible(chBeta->isHidden());
  chBeta->setChecked(false);
}

bool TFKOVADownload::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(alvo, e);
  auto* k = static_cast<QKeyEvent*>(e);
  auto* w = qobject_cast<QWidget*>(alvo);
  if (w && w->window() == this && k->key() == Qt::Key_F12 && k->modifiers() == Qt::AltModifier) {
    alternaBeta();
    return true;
  }
  if ((alvo == lvSemana || alvo == lvHora) && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
    auto* l = static_cast<QListWidget*>(alvo);
    if (auto* i = l->currentItem(); i && i->isSelected())
      i->setCheckState(i->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    return true;
  }
  return QWidget::eventFilter(alvo, e);
}

void TFKOVADownload::keyPressEvent(QKeyEvent* e) { QWidget::keyPressEvent(e); }

// --- UI port --------------------------------------------------------------------

// While the program ends nobody answers: the text goes to the history and the default button counts.
platform::Resposta TFKOVADownload::caixaMensagem(const platform::Mensagem& m) {
  if (!finalizando_) return MostraCaixa(m, this);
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
  if (TrayIcon1->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
    TrayIcon1->showMessage(kTituloBalao, TextoDeCaixa(texto), QSystemTrayIcon::Information);
}

void TFKOVADownload::defineStatus(const std::string& texto) { lblStatus->setText(Q(texto)); }

void TFKOVADownload::defineBaixando(const std::string& texto) {
  lblBaixando->setText(Q(texto));
  lblBaixando->setVisible(!texto.empty());
}

void TFKOVADownload::mostraAguarde(bool visivel) {
  pAguarde->setVisible(visivel);
  if (visivel) pAguarde->raise();
}

void TFKOVADownload::defineProgresso(platform::Barra barra, std::int64_t posicao, std::int64_t maximo) {
  QProgressBar* b = barra == platform::Barra::Pro ? Pro : ProgressBar;
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  if (maximo <= 0) {
    b->setRange(0, 100);
    b->setValue(0);
    return;
  }
  b->setRange(0, static_cast<int>(std::min(maximo, kMax)));
  b->setValue(static_cast<int>(std::clamp<std::int64_t>(posicao, 0, std::min(maximo, kMax))));
}

void TFKOVADownload::processMessages() {
  // A run fills and ticks the rows under the view: show them as they are now.
  if (modeloLista->rowCount() != linhasMostradas_)
    atualizaLista();
  else
    lista->viewport()->update();
  QCoreApplication::processEvents();
}

void TFKOVADownload::cursorOcupado(bool ocupado) {
  if (ocupado == cursorOcupado_) return;
  cursorOcupado_ = ocupado;
  if (ocupado)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

}  // namespace kova::app

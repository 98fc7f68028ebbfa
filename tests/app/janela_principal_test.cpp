#include "app/janela_principal.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>

#include "app/aplicacao.h"
#include "app/servicos_janela.h"
#include "app_teste.h"
#include "catalog/compacta.h"
#include "catalog/pacote_dados.h"
#include "config/configuracao_atualizador.h"
#include "config/pasta_configuracao.h"
#include "errors/app_exception.h"
#include "errors/erro.h"
#include "fake_ui.h"
#include "install/atualizador.h"
#include "platform/arquivos.h"
#include "platform/ini_file.h"
#include "temp_dir.h"
#include "transfer_servidores.h"

namespace kova::app {
namespace {

using testes::PastaTemp;

catalog::RegistroCatalogo Registro(const std::string& arquivo, const std::string& descricao,
                                   const std::string& estado = "XX") {
  catalog::RegistroCatalogo r;
  r.ARQUIVO = arquivo;
  r.DESCRICAO = descricao;
  r.VERSAOSTR = "1.0.0.1";
  r.VERSAO = 1001;
  r.DATA = {2024, 1, 10};
  r.HORA = {0, 0, 0, 9, 30};
  r.ESTADO = estado;
  return r;
}

class JanelaTeste : public ::testing::Test {
 protected:
  JanelaTeste() {
    testes::AppQt();
    estado.servidores[0].Nome = "Principal";
    estado.servidores[1].Nome = "Secundário";
  }

  Dependencias Deps() {
    Dependencias d;
    d.pastaPrograma = programa.comBarra();
    d.pastaConfiguracao = [this] { return config.comBarra(); };
    d.caminhoPorTipo = [this](const std::string&) { return config.comBarra() + "ESQUEMA/"; };
    d.arquivoProprio = programa / "renovador";
    d.versao = "8.0.26.1";
    d.relogio = &relogio;
    d.ambiente = &ambiente;
    d.argumentos = argumentos;
    return d;
  }

  std::unique_ptr<TFKOVADownload> Cria(Acoes acoes = {}) {
    return std::make_unique<TFKOVADownload>(estado, Deps(), std::move(acoes));
  }

  std::string Esquema() const { return config.comBarra() + "ESQUEMA/"; }

  PastaTemp programa, config;
  platform::RelogioFixo relogio{{2024, 1, 31, 17, 45, 12}};
  platform::AmbienteFixo ambiente;
  std::vector<std::string> argumentos;
  install::EstadoAtualizador estado;
};

template <typename T>
T* Controle(QWidget& w, const char* nome) {
  T* c = w.findChild<T*>(nome);
  EXPECT_NE(c, nullptr) << nome;
  return c;
}

TEST_F(JanelaTeste, TitulosLegendasEColunas) {
  auto j = Cria();
  EXPECT_EQ(j->windowTitle(), "Atualizador de Sistemas - Quintara S/C Software Ltda - [*.zip]");
  EXPECT_EQ(j->size(), QSize(775, 611));
  EXPECT_EQ(j->minimumSize(), j->maximumSize());
  auto* pc = j->PageControl1;
  ASSERT_EQ(pc->count(), 3);
  EXPECT_EQ(pc->tabText(0), "Atualizações");
  EXPECT_EQ(pc->tabText(1), "Agendamento");
  EXPECT_EQ(pc->tabText(2), "Histórico de Mensagens");
  EXPECT_EQ(pc->currentWidget(), j->Atualizacao);
  EXPECT_EQ(j->RzPageControl1->tabText(0), "   Atualização   ");
  EXPECT_EQ(j->RzPageControl1->tabText(1), "   Servidor Proxy   ");

  const std::vector<std::pair<const char*, QString>> botoes = {{"BTNVERIFICA", "Verificar Atualizações"},
                                                               {"BTNDOWNLOAD", "Efetuar Downloads"},
                                                               {"btnInstalar", "&Instalar Agendamento"},
                                                               {"btnDesinstalar", "&Desinstalar Agendamento"},
                                                               {"btnSalvaMsg", "&Salvar"},
                                                               {"btnLimpaMsg", "&Limpar"},
                                                               {"btnSair", "Fechar"},
                                                               {"Button1", "?"}};
  for (const auto& [nome, texto] : botoes) EXPECT_EQ(Controle<QPushButton>(*j, nome)->text(), texto) << nome;
  const std::vector<std::pair<const char*, QString>> caixas = {
      {"chBeta", "Vrs. Beta"},
      {"chFTP", "Baixar por FTP"},
      {"chAcelerador", "Baixar Usando Acelerador"},
      {"chPassivo", "Passive"},
      {"chDescomInstaladores", "Descompactar instaladores automaticamente ao termino do download"}};
  for (const auto& [nome, texto] : caixas) EXPECT_EQ(Controle<QCheckBox>(*j, nome)->text(), texto) << nome;
  EXPECT_EQ(j->GroupBox4->title(), " Filtrar: ");
  EXPECT_EQ(j->RadioGroup1->title(), "Arquivos em:");
  EXPECT_EQ(j->gServidor->title(), " Selecione o Servidor para Download ");
  EXPECT_EQ(j->RzGroup2->title(), "Arquivos para Download");
  EXPECT_EQ(j->pAguarde->text(), "           Aguarde, Verificando Arquivos ...");
  EXPECT_EQ(j->edPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(j->cboUF->count(), 28);
  EXPECT_EQ(j->cboUF->itemText(0), "TODOS");
  EXPECT_EQ(j->cbTipoInstAg->currentText(), "Aplicação");
  EXPECT_TRUE(j->chBeta->isHidden());
  EXPECT_TRUE(j->lblBaixando->isHidden());
  EXPECT_FALSE(j->TimerAg->isActive());
  EXPECT_EQ(j->TimerAg->interval(), 60000);

  const QStringList cabecalhos = {
      "", "MÓDULOS DO SISTEMA", "Vrs. / Data Web", "Vrs. / Data PC", "Tamanho Web", "Data UpLoad"};
  const std::vector<int> larguras = {18, 290, 120, 120, 100, 90};
  auto* m = j->lista->model();
  ASSERT_EQ(m->columnCount(), 6);
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(m->headerData(c, Qt::Horizontal), cabecalhos[c]);
    EXPECT_EQ(j->lista->columnWidth(c), larguras[static_cast<std::size_t>(c)]);
  }
  EXPECT_EQ(j->lista->font().pixelSize(), 11);
  EXPECT_EQ(j->lvSemana->count(), 7);
  EXPECT_EQ(j->lvSemana->item(6)->text(), "Sábado");
  EXPECT_EQ(j->lvHora->count(), 48);
  EXPECT_EQ(j->lvHora->item(47)->text(), "23:30");
}

TEST_F(JanelaTeste, HabilitaControlesBloqueiaExatamenteOsControlesListados) {
  auto j = Cria();
  const std::vector<QWidget*> bloqueados = {
      j->cboUF,       j->chBeta,          j->RadioGroup1, j->chDescomInstaladores, j->edProxyServer, j->edProxyPort,
      j->Button1,     j->edProxyusername, j->edPassword,  j->chAcelerador,         j->chFTP,         j->chPassivo,
      j->lista,       j->cboServer,       j->BTNVERIFICA, j->BTNDOWNLOAD,          j->lvSemana,      j->lvHora,
      j->btnSalvaMsg, j->btnLimpaMsg,     j->btnInstalar};
  j->HabilitaControles(false);
  EXPECT_TRUE(j->EmUso());
  for (auto* w : bloqueados) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(j->btnSair->isEnabled());
  EXPECT_TRUE(j->cbTipoInstAg->isEnabled());  // no schedule installed
  EXPECT_FALSE(j->btnConfigAutenticaUsuarioWindows->isEnabled());
  j->HabilitaControles(true);
  EXPECT_FALSE(j->EmUso());
  for (auto* w : bloqueados) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_FALSE(j->btnConfigAutenticaUsuarioWindows->isEnabled());  // "Aplicação" selected

  // Credentials only for the service, and only when idle.
  j->cbTipoInstAg->setCurrentIndex(0);
  j->HabilitaControles(true);
  EXPECT_TRUE(j->btnConfigAutenticaUsuarioWindows->isEnabled());
  j->HabilitaControles(false);
  EXPECT_FALSE(j->btnConfigAutenticaUsuarioWindows->isEnabled());

  // Installed: the type is locked whatever the state; the hidden button is left alone.
  j->HabilitaControles(true);
  j->defineAgendaInstalada(TFKOVADownload::ModoAgenda::Servico);
  j->HabilitaControles(false);
  j->HabilitaControles(true);
  EXPECT_FALSE(j->cbTipoInstAg->isEnabled());
  EXPECT_TRUE(j->btnDesinstalar->isEnabled());
  j->HabilitaControles(false);
  EXPECT_FALSE(j->btnDesinstalar->isEnabled());
  EXPECT_TRUE(j->btnInstalar->isEnabled());  // hidden: left as it was
}

TEST_F(JanelaTeste, FormShowSemCatalogoMostraListaPadrao) {
  auto j = Cria();
  j->show();
  EXPECT_EQ(j->lista->model()->rowCount(), 58);
  EXPECT_EQ(j->lblVrs->title(), "Versão: 8.0.26.1 [*.zip]");
  // First start: "Local", accelerator ticked, first server, empty state.
  EXPECT_EQ(j->grupoArquivosEm->checkedId(), 0);
  EXPECT_EQ(j->pasta->text().toStdString(), programa.comBarra());
  EXPECT_EQ(j->CAMINHO_ESQUEMA->text().toStdString(), Esquema());
  EXPECT_TRUE(j->chAcelerador->isChecked());
  EXPECT_FALSE(j->chPassivo->isChecked());
  EXPECT_EQ(j->cboServer->currentIndex(), 0);
  EXPECT_EQ(j->cboUF->currentText(), "");
  EXPECT_TRUE(std::filesystem::exists(programa / "proxi.txt"));  // created empty at start
}

TEST_F(JanelaTeste, FormShowComCatalogoFiltraPeloEstado) {
  std::filesystem::create_directories(Esquema());
  catalog::EscrevePacote(Esquema() + "versao.xml", {Registro("b.exe", "Bravo", "SP"), Registro("a.exe", "Alfa"),
                                                    Registro("c.exe", "Charlie", "MG")});
  platform::IniFile(programa / "downloadftp.ini").WriteString("LOCAL", "ESTADO", "SP");
  auto j = Cria();
  j->show();
  ASSERT_EQ(estado.lista.Quantidade(), 2u);
  EXPECT_EQ(estado.lista[0].caption, "a.exe");
  EXPECT_EQ(estado.lista[1].caption, "b.exe");
  EXPECT_EQ(j->lista->model()->index(1, 1).data().toString(), "Bravo");
  EXPECT_EQ(j->cboUF->currentText(), "SP");
}

// Through the application's own actions, runs and transfer windows: the
// primary server of the start (no server chosen yet), the lower-case catalog
// that does not load set aside for the "VERSAO.XML" just unpacked, and a state
// with a quote that stays a value of the filter.
TEST_F(JanelaTeste, FormShowComCatalogoDefeituosoBuscaDeNovo) {
  PastaTemp raiz, aux;
  std::filesystem::create_directories(raiz / "web/contabilidade/kova8zip");
  catalog::EscrevePacote(aux / "VERSAO.XML", {Registro("novo.exe", "Novo"), Registro("outro.exe", "Outro", "MG")});
  catalog::CompactaZip(raiz / "web/contabilidade/kova8zip/versao.zip", {{"VERSAO.XML", aux / "VERSAO.XML"}});
  testes::ServidorHttpTeste http(raiz.caminho());
  std::filesystem::create_directories(Esquema());
  std::ofstream(Esquema() + "versao.xml") << "<nao e um pacote";
  platform::IniFile(programa / "downloadftp.ini").WriteString("LOCAL", "ESTADO", "S'P");

  config::Renovador renovador;
  renovador.SERVIDOR1.HTTP = http.base() + "web/";
  estado.servidores = {renovador.SERVIDOR1, renovador.SERVIDOR2};
  install::OpcoesServicos opcoes;
  opcoes.conectividade.tabelaRotas = aux.escreve("rotas", "");  // no route table: the TCP test to the server
  std::unique_ptr<install::Atualizador> atualizador;
  Acoes acoes;
  acoes.buscaCatalogo = BuscaCatalogoDaAplicacao(atualizador);
  auto j = std::make_unique<TFKOVADownload>(estado, Deps(), acoes);
  ServicosComJanelas servicos(j.get(), *j, *j, renovador, opcoes);
  install::BancoDesligado banco;
  atualizador = std::make_unique<install::Atualizador>(estado, *j, servicos, banco, relogio, "8.0.26.1");
  j->show();

  EXPECT_EQ(estado.ServidorHTTP, renovador.SERVIDOR1.HTTP);
  ASSERT_EQ(estado.lista.Quantidade(), 1u);
  EXPECT_EQ(estado.lista[0].caption, "novo.exe");
  EXPECT_EQ(j->cboUF->currentText(), "S'P");
}

TEST_F(JanelaTeste, FormCloseGravaConfiguracaoQueVoltaNaProximaVez) {
  {
    auto j = Cria();
    j->show();
    j->chPassivo->setChecked(true);
    j->chAcelerador->setChecked(false);
    j->chFTP->setChecked(true);
    j->cboServer->setCurrentIndex(1);
    j->cboUF->setCurrentText("RS");
    j->edProxyServer->setText("proxy.local");
    j->edProxyPort->setText("3128");
    j->grupoArquivosEm->button(1)->click();  // "Servidor": CAMEXE missing, CaminhoPorTipo("EXE")
    EXPECT_TRUE(j->close());
  }
  platform::IniFile ini(programa / "downloadftp.ini");
  EXPECT_EQ(ini.ReadString("LOCAL", "PASSIVE_FTP"), "-1");
  EXPECT_EQ(ini.ReadString("LOCAL", "ACELERADOR"), "0");
  EXPECT_EQ(ini.ReadString("LOCAL", "TIPO"), "1");
  EXPECT_EQ(ini.ReadString("LOCAL", "SERVIDOR_FTP_1"), "1");
  estado = {};
  estado.servidores[0].Nome = "Principal";
  estado.servidores[1].Nome = "Secundário";
  auto j = Cria();
  j->show();
  EXPECT_TRUE(j->chPassivo->isChecked());
  EXPECT_FALSE(j->chAcelerador->isChecked());
  EXPECT_TRUE(j->chFTP->isChecked());
  EXPECT_EQ(j->cboServer->currentIndex(), 1);
  EXPECT_EQ(j->edProxyServer->text(), "proxy.local");
  EXPECT_EQ(j->edProxyPort->text(), "3128");
  EXPECT_EQ(j->grupoArquivosEm->checkedId(), 1);
}

TEST_F(JanelaTeste, FormDestroySalvaHistoricoComNomeDoRelogio) {
  const auto arquivo = config / "DownloadLog" / "LOG_20240131_1745.TXT";
  {
    auto j = Cria();
    j->btnLimpaMsg->click();
  }
  EXPECT_FALSE(std::filesystem::exists(arquivo));  // empty history: no file
  {
    auto j = Cria();
    platform::SetMensagem(*j, "nada", false);  // not written
    platform::SetMensagem_e_Balloon(*j, "Início", true);
    platform::SetMensagem(*j, platform::kSeparador, true);
    EXPECT_EQ(j->linhasHistorico(), (std::vector<std::string>{"Início", platform::kSeparador}));
  }
  EXPECT_EQ(PastaTemp::le(arquivo),
            "In\xED"
            "cio\r\n" +
                platform::kSeparador + "\r\n");
}

TEST_F(JanelaTeste, AltF12MostraEEscondeBeta) {
  auto j = Cria();
  j->show();
  j->chBeta->setChecked(true);
  QTest::keyClick(j->lista, Qt::Key_F12, Qt::AltModifier);
  EXPECT_FALSE(j->chBeta->isHidden());
  EXPECT_FALSE(j->chBeta->isChecked());
  QTest::keyClick(j->lista, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(j->chBeta->isHidden());
  j->chBeta->setChecked(true);
  QTest::keyClick(j->edProxyServer, Qt::Key_F12, Qt::AltModifier);
  EXPECT_TRUE(j->chBeta->isHidden());
  EXPECT_FALSE(j->chBeta->isChecked());
}

TEST_F(JanelaTeste, CoresDasLinhas) {
  auto j = Cria();
  j->show();
  auto* m = j->lista->model();
  auto fundo = [&](int linha) { return m->index(linha, 3).data(Qt::BackgroundRole).value<QBrush>().color(); };
  EXPECT_EQ(fundo(0), QColor(247, 247, 239));
  EXPECT_EQ(fundo(1), QColor(239, 239, 230));
  EXPECT_TRUE(m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(estado.lista[1].marcado);
  EXPECT_EQ(fundo(1), QColor(247, 222, 156));
  EXPECT_EQ(m->index(1, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
  m->setData(m->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_EQ(fundo(1), QColor(239, 239, 230));
  EXPECT_TRUE(m->index(0, 4).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
}

// "&Finalizar" of the tray menu ends the application's event loop whatever the
// mode and whether the window is shown or hidden, without a question when idle.
TEST_F(JanelaTeste, FinalizarEncerraEmQualquerEstado) {
  for (int agenda : {0, 1, 2}) {
    for (bool visivel : {true, false}) {
      SCOPED_TRACE(std::to_string(agenda) + (visivel ? " visível" : " oculta"));
      Dependencias d = Deps();
      d.detectaAgenda = [agenda](platform::PortaUI&) { return agenda; };
      TFKOVADownload j(estado, d);
      LigaTermino(j);
      if (visivel) j.show();
      j.chPassivo->setChecked(true);
      QTimer::singleShot(0, [&] { j.PopupMenu1->actions().at(1)->trigger(); });
      EXPECT_EQ(QApplication::exec(), 0);
      // The settings are kept as a close keeps them; a window never shown never read them.
      EXPECT_EQ(platform::IniFile(programa / "downloadftp.ini").ReadString("LOCAL", "PASSIVE_FTP"),
                visivel ? "-1" : "");
      std::filesystem::remove(programa / "downloadftp.ini");
    }
  }
}

// Settings that cannot be written are reported and the program still ends (a
// close in that state keeps the window open, so the end cannot wait for one).
TEST_F(JanelaTeste, FinalizarComConfiguracaoQueNaoGravaEncerraAssimMesmo) {
  auto j = Cria();
  LigaTermino(*j);
  j->show();
  std::filesystem::remove(programa / "proxi.txt");
  std::filesystem::create_directories(programa / "proxi.txt");  // cannot be written as a file
  QString erro;
  testes::RespondeCaixa(QMessageBox::Ok, &erro);
  QTimer::singleShot(0, [&] { j->PopupMenu1->actions().at(1)->trigger(); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_NE(erro.indexOf("proxi.txt"), -1) << erro.toStdString();
}

// During a run "&Finalizar" and "Fechar" ask first; after "Sim" the window gives
// way to a notice, the run is told to stop before its next file, nobody answers
// its boxes (their texts go to the history), and the program ends when it ends.
TEST_F(JanelaTeste, FinalizarDuranteUmaExecucaoEsperaOFimDela) {
  for (bool pelaBandeja : {true, false}) {
    SCOPED_TRACE(pelaBandeja ? "Finalizar" : "Fechar");
    estado.finalizar = false;
    Acoes a;
    TFKOVADownload* janela = nullptr;
    bool terminouDurante = true;
    a.download = [&] {
      auto pede = [&] { return pelaBandeja ? janela->Finalizar() : janela->close(); };
      QString pergunta;
      testes::RespondeCaixa(QMessageBox::No, &pergunta);
      EXPECT_FALSE(pede());
      EXPECT_EQ(pergunta, "Atualizador de Sistemas do KOVA em uso!\nDeseja realmente finaliza-lo?");
      EXPECT_TRUE(janela->isVisible());
      EXPECT_FALSE(estado.finalizar);
      testes::RespondeCaixa(QMessageBox::Yes);
      pede();
      EXPECT_FALSE(janela->isVisible());
      EXPECT_TRUE(janela->avisoFinalizando->isVisible());
      EXPECT_EQ(qobject_cast<QLabel*>(janela->avisoFinalizando)->text(), "Finalizando após o arquivo em andamento…");
      EXPECT_TRUE(estado.finalizar);
      const auto r = janela->caixaMensagem({"Fim da Atualização!", "Atenção", platform::Icone::Informacao,
                                            platform::Botoes::SimNao, platform::Resposta::Nao});
      EXPECT_EQ(r, platform::Resposta::Nao);
      QSignalSpy fim(janela, &TFKOVADownload::terminar);
      QApplication::processEvents();  // the run pumps the loop; the end waits for it
      terminouDurante = fim.count() > 0;
    };
    auto j = Cria(a);
    janela = j.get();
    LigaTermino(*j);
    j->show();
    QTimer::singleShot(0, [&] { j->BTNDOWNLOAD->click(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(terminouDurante);
    const auto linhas = j->linhasHistorico();
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Fim da Atualização!"), linhas.end());
  }
}

TEST_F(JanelaTeste, AgendaDoArquivoNasListasEDeVoltaAoFechar) {
  platform::IniFile kova(config / "KOVA.INI");
  kova.WriteString("COFIG", "Download_Semana", "SEG;QUA;");
  kova.WriteString("COFIG", "Download_Hora", "08:00;");
  {
    auto j = Cria();
    EXPECT_EQ(j->lvSemana->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(j->lvSemana->item(3)->checkState(), Qt::Checked);
    EXPECT_EQ(j->lvSemana->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(j->lvHora->item(16)->checkState(), Qt::Checked);
    j->show();
    // Enter toggles the selected item.
    j->lvSemana->setCurrentRow(5);
    QTest::keyClick(j->lvSemana, Qt::Key_Return);
    EXPECT_EQ(j->lvSemana->item(5)->checkState(), Qt::Checked);
    QTest::keyClick(j->lvSemana, Qt::Key_Return);
    QTest::keyClick(j->lvSemana, Qt::Key_Return);
    j->lvHora->item(16)->setCheckState(Qt::Unchecked);
    j->lvHora->item(25)->setCheckState(Qt::Checked);
    // Every tick reaches the file at once, where the service reads it.
    EXPECT_EQ(kova.ReadString("COFIG", "Download_Semana"), "SEG;QUA;SEX;");
    EXPECT_EQ(kova.ReadString("COFIG", "Download_Hora"), "12:30;");
    j->lvHora->item(25)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(kova.ReadString("COFIG", "Download_Hora"), "");
    j->lvHora->item(0)->setCheckState(Qt::Checked);
  }
  EXPECT_EQ(kova.ReadString("COFIG", "Download_Semana"), "SEG;QUA;SEX;");
  EXPECT_EQ(kova.ReadString("COFIG", "Download_Hora"), "00:00;");
}

// Showing the stored schedule writes nothing; installing writes the ticks on
// screen before the autostart is installed, in both modes.
TEST_F(JanelaTeste, InstalarGravaAsMarcasDaTela) {
  for (int modo : {0, 1}) {
    platform::IniFile kova(config / "KOVA.INI");
    kova.WriteString("COFIG", "Download_Semana", "seg");
    kova.WriteString("COFIG", "Download_Hora", "");
    std::string semana, hora;
    Acoes a;
    a.instalaAgenda = [&](int, platform::PortaUI&) {
      semana = kova.ReadString("COFIG", "Download_Semana");
      hora = kova.ReadString("COFIG", "Download_Hora");
      return true;
    };
    auto j = Cria(a);
    EXPECT_EQ(kova.ReadString("COFIG", "Download_Semana"), "seg");
    const QSignalBlocker bloqueiaSemana(j->lvSemana), bloqueiaHora(j->lvHora);  // ticks no handler saw
    j->lvSemana->item(2)->setCheckState(Qt::Checked);
    j->lvHora->item(17)->setCheckState(Qt::Checked);
    j->cbTipoInstAg->setCurrentIndex(modo);
    j->btnInstalar->click();
    EXPECT_EQ(semana, "SEG;TER;");
    EXPECT_EQ(hora, "08:30;");
  }
}

TEST_F(JanelaTeste, ChaveDeLinhaDeComandoInstalaSoSemAgendaInstalada) {
  int instalacoes = 0;
  Acoes a;
  a.instalaAgenda = [&](int modo, platform::PortaUI& ui) {
    EXPECT_EQ(modo, static_cast<int>(TFKOVADownload::ModoAgenda::Servico));
    ui.adicionaHistorico("instalando");  // the window under construction serves as the UI
    return ++instalacoes, true;
  };
  platform::IniFile(config / "KOVA.INI").WriteString("COFIG", "Download_Semana", "SEG;");
  argumentos = {"ok", "", "/instalar_servico"};
  auto j = Cria(a);
  EXPECT_EQ(instalacoes, 1);
  EXPECT_EQ(j->cbTipoInstAg->currentText(), "Serviço");
  EXPECT_TRUE(j->btnInstalar->isHidden());
  EXPECT_FALSE(j->cbTipoInstAg->isEnabled());
  // The schedule was written before the installation, as stored (the lists are filled after the switches).
  EXPECT_EQ(platform::IniFile(config / "KOVA.INI").ReadString("COFIG", "Download_Semana"), "SEG;");
  EXPECT_TRUE(platform::IniFile(config / "KOVA.INI").ValueExists("COFIG", "Download_Hora"));
  EXPECT_EQ(j->lvSemana->item(1)->checkState(), Qt::Checked);

  argumentos = {"ok", "", "/instalar_aplicacao"};
  auto instalada = [&] {
    Dependencias d = Deps();
    d.detectaAgenda = [](platform::PortaUI&) { return static_cast<int>(TFKOVADownload::ModoAgenda::Servico); };
    return std::make_unique<TFKOVADownload>(estado, d, a);
  };
  auto k = instalada();
  EXPECT_EQ(instalacoes, 1);
  EXPECT_EQ(k->cbTipoInstAg->currentText(), "Serviço");
  EXPECT_TRUE(k->btnInstalar->isHidden());
  EXPECT_FALSE(k->iniciaOculta());  // service mode shows the window
  EXPECT_FALSE(k->TimerAg->isActive());
}

TEST_F(JanelaTeste, InstalarEDesinstalarTrocamBotoesTimerEBandeja) {
  std::vector<int> chamadas;
  bool sucesso = false;
  Acoes a;
  a.instalaAgenda = [&](int modo, platform::PortaUI&) { return chamadas.push_back(modo), sucesso; };
  a.desinstalaAgenda = [&](int modo, platform::PortaUI&) { return chamadas.push_back(-modo), sucesso; };
  auto j = Cria(a);
  j->btnInstalar->click();  // "Aplicação" is the default; a failure changes nothing
  EXPECT_FALSE(j->btnInstalar->isHidden());
  EXPECT_FALSE(j->TimerAg->isActive());
  sucesso = true;
  j->btnInstalar->click();
  EXPECT_TRUE(j->btnInstalar->isHidden());
  EXPECT_FALSE(j->btnDesinstalar->isHidden());
  EXPECT_TRUE(j->TimerAg->isActive());
  EXPECT_FALSE(j->cbTipoInstAg->isEnabled());
  j->btnDesinstalar->click();
  EXPECT_FALSE(j->btnInstalar->isHidden());
  EXPECT_FALSE(j->TimerAg->isActive());
  EXPECT_TRUE(j->cbTipoInstAg->isEnabled());
  EXPECT_EQ(chamadas, (std::vector<int>{2, 2, -2}));
}

TEST_F(JanelaTeste, EscolherServicoAvisaEHabilitaOUsuarioDeRede) {
  auto j = Cria();
  EXPECT_FALSE(j->btnConfigAutenticaUsuarioWindows->isEnabled());
  QString aviso;
  testes::RespondeCaixa(QMessageBox::Ok, &aviso);
  j->cbTipoInstAg->setCurrentIndex(0);
  emit j->cbTipoInstAg->activated(0);
  EXPECT_TRUE(aviso.startsWith("O agendamento do atualizador com serviço é limitado")) << aviso.toStdString();
  EXPECT_TRUE(j->btnConfigAutenticaUsuarioWindows->isEnabled());
  j->cbTipoInstAg->setCurrentIndex(1);
  emit j->cbTipoInstAg->activated(1);
  EXPECT_FALSE(j->btnConfigAutenticaUsuarioWindows->isEnabled());
}

TEST_F(JanelaTeste, TickNoHorarioMarcadoExecutaOuCancelaDuranteUmaExecucao) {
  platform::IniFile kova(config / "KOVA.INI");
  kova.WriteString("COFIG", "Download_Semana", "DOM;SEG;TER;QUA;QUI;SEX;SAB");
  kova.WriteString("COFIG", "Download_Hora", "17:30;");
  int execucoes = 0;
  bool ocupadoDurante = false;
  Acoes a;
  auto j = Cria(a);
  a.agendado = [&] { ++execucoes, ocupadoDurante = j->EmUso(); };
  j->defineAcoes(a);
  relogio.define({2024, 1, 31, 17, 30, 5});
  j->TimerAgTimer();
  EXPECT_EQ(execucoes, 1);
  EXPECT_TRUE(ocupadoDurante);
  EXPECT_FALSE(j->EmUso());
  j->HabilitaControles(false);
  j->TimerAgTimer();
  EXPECT_EQ(execucoes, 1);
  const auto linhas = j->linhasHistorico();
  EXPECT_EQ(std::count(linhas.begin(), linhas.end(), std::string(81, '-')), 2);
  EXPECT_NE(j->memoMsg->toPlainText().indexOf("foi cancelado."), -1);
  j->HabilitaControles(true);
  relogio.define({2024, 1, 31, 17, 31, 0});
  j->TimerAgTimer();
  EXPECT_EQ(execucoes, 1);
}

TEST_F(JanelaTeste, SoOTerminalSemAgendaPedeAutorizacao) {
  int pedidos = 0;
  auto cria = [&](const std::string& tipo, int agenda) {
    platform::IniFile(config / "KOVA.INI").WriteString("KOVA", "Tipo", tipo);
    Dependencias d = Deps();
    d.moduloLiberado = [&](platform::PortaUI&) { return ++pedidos, false; };
    d.detectaAgenda = [agenda](platform::PortaUI&) { return agenda; };
    return TFKOVADownload(estado, d).inicioRecusado();
  };
  EXPECT_TRUE(cria("TERMINAL", 0));
  EXPECT_EQ(pedidos, 1);
  EXPECT_FALSE(cria(" servidor ", 0));
  EXPECT_FALSE(cria("TERMINAL", 2));
  EXPECT_EQ(pedidos, 1);
}

TEST_F(JanelaTeste, ModoAplicacaoIniciaNaBandejaEFecharSoEsconde) {
  Dependencias d = Deps();
  d.detectaAgenda = [](platform::PortaUI&) { return static_cast<int>(TFKOVADownload::ModoAgenda::Aplicacao); };
  TFKOVADownload j(estado, d);
  QSignalSpy fim(&j, &TFKOVADownload::terminar);
  EXPECT_TRUE(j.iniciaOculta());
  EXPECT_TRUE(j.TimerAg->isActive());
  j.show();
  j.chPassivo->setChecked(true);
  j.HabilitaControles(false);
  EXPECT_FALSE(j.close());  // no question: a schedule is installed
  EXPECT_FALSE(j.isVisible());
  EXPECT_EQ(fim.count(), 0);
  // The settings are written all the same.
  EXPECT_EQ(platform::IniFile(programa / "downloadftp.ini").ReadString("LOCAL", "PASSIVE_FTP"), "-1");
  EXPECT_TRUE(std::filesystem::exists(programa / "proxi.txt"));
  j.HabilitaControles(true);
}

TEST_F(JanelaTeste, EstadoForaDaListaEMantido) {
  programa.escreve("downloadftp.ini", "[LOCAL]\r\nESTADO=ZZ\r\n");
  {
    auto j = Cria();
    j->show();
    EXPECT_EQ(j->cboUF->currentText(), "ZZ");
    EXPECT_TRUE(j->close());
  }
  EXPECT_EQ(platform::IniFile(programa / "downloadftp.ini").ReadString("LOCAL", "ESTADO"), "ZZ");
}

TEST_F(JanelaTeste, GravacaoQueFalhaAoFecharMantemAJanela) {
  auto j = Cria();
  QSignalSpy fim(j.get(), &TFKOVADownload::terminar);
  j->show();
  std::filesystem::remove(programa / "proxi.txt");
  std::filesystem::create_directories(programa / "proxi.txt");  // cannot be written as a file
  QString erro;
  testes::RespondeCaixa(QMessageBox::Ok, &erro);
  EXPECT_FALSE(j->close());
  EXPECT_NE(erro.indexOf("proxi.txt"), -1) << erro.toStdString();
  EXPECT_TRUE(j->isVisible());
  EXPECT_EQ(fim.count(), 0);
  std::filesystem::remove(programa / "proxi.txt");
  EXPECT_TRUE(j->close());
  EXPECT_EQ(fim.count(), 1);
}

TEST_F(JanelaTeste, AtivarMostraADataDoProprioArquivo) {
  const auto arquivo = programa.escreve("renovador", "x");
  auto j = Cria();
  QEvent ativa(QEvent::WindowActivate);
  QCoreApplication::sendEvent(j.get(), &ativa);
  const auto d = *platform::DataModificacao(arquivo);
  char hms[16];
  std::snprintf(hms, sizeof hms, " %02d:%02d:%02d", d.hora, d.minuto, d.segundo);
  EXPECT_EQ(j->windowTitle().toStdString(),
            "KOVA 8.0 - 8.0.26.1 [*.zip] - ATUALIZADOR - Atualizado dia " + platform::FormataData(d) + hms);
}

TEST_F(JanelaTeste, OutrosComOsDoisSeletoresCanceladosMantemAsPastas) {
  auto j = Cria();
  j->show();
  const QString pasta = j->pasta->text(), esquema = j->CAMINHO_ESQUEMA->text();
  QStringList mensagens;
  int seletores = 0;
  // Two messages, each followed by the folder picker, which is cancelled.
  std::function<void()> responde = [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (auto* caixa = qobject_cast<QMessageBox*>(w)) {
      mensagens << caixa->text();
      caixa->button(QMessageBox::Ok)->click();
    } else if (auto* d = qobject_cast<QFileDialog*>(w)) {
      EXPECT_EQ(d->windowTitle(), "Selecione a Entidade ...");
      ++seletores;
      d->reject();
    }
    if (seletores < 2) QTimer::singleShot(10, responde);
  };
  QTimer::singleShot(0, responde);
  j->grupoArquivosEm->button(2)->click();
  EXPECT_EQ(mensagens,
            (QStringList{"Selecione o Diretório onde estão os Executáveis do Sistema!",
                         "Selecione o Diretório onde estão os arquivos do ESQUEMA (Definições de tabelas)!"}));
  EXPECT_EQ(seletores, 2);
  EXPECT_EQ(j->pasta->text(), pasta);
  EXPECT_EQ(j->CAMINHO_ESQUEMA->text(), esquema);
}

TEST_F(JanelaTeste, VerificarRodaOcupadoComOsAjustesDaTelaEMostraALista) {
  Acoes a;
  bool ocupado = false;
  a.verifica = [&] {
    ocupado = estado.EmUso;
    EXPECT_TRUE(estado.EmUso);
    EXPECT_EQ(estado.configuracao.estado, "SP");  // the screen's settings reach the core first
    EXPECT_TRUE(estado.beta);
    estado.lista.Limpa();
    catalog::RegistroCatalogo r = Registro("x.exe", "Xis");
    estado.lista.Adiciona(r).marcado = true;
    throw errors::Abortado();  // an error that escapes still ends the busy state
  };
  auto j = Cria(a);
  j->show();
  j->cboUF->setCurrentText("SP");
  QTest::keyClick(j->lista, Qt::Key_F12, Qt::AltModifier);
  j->chBeta->setChecked(true);
  j->BTNVERIFICA->click();
  EXPECT_TRUE(ocupado);
  EXPECT_FALSE(estado.EmUso);
  EXPECT_TRUE(j->BTNVERIFICA->isEnabled());
  ASSERT_EQ(j->lista->model()->rowCount(), 1);
  EXPECT_EQ(j->lista->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(JanelaTeste, BotaoInterrogacaoCopiaProxyDoAmbiente) {
  auto j = Cria();
  j->edProxyServer->setText("antigo");
  ambiente.define("http_proxy", "semdoispontos");
  j->Button1->click();
  EXPECT_EQ(j->edProxyServer->text(), "antigo");
  ambiente.define("http_proxy", "http://usuario:senha@proxy.local:3128/");
  j->Button1->click();
  EXPECT_EQ(j->edProxyServer->text(), "proxy.local");
  EXPECT_EQ(j->edProxyPort->text(), "3128");
}

TEST_F(JanelaTeste, CaixasDoToolkitEmPortugues) {
  auto j = Cria();
  QString texto;
  QTimer::singleShot(0, [&] {
    auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(caixa, nullptr);
    texto = caixa->button(QMessageBox::Yes)->text() + "|" + caixa->button(QMessageBox::No)->text();
    EXPECT_EQ(caixa->defaultButton(), caixa->button(QMessageBox::No));
    EXPECT_EQ(caixa->windowTitle(), "Atenção");
    caixa->button(QMessageBox::Yes)->click();
  });
  const auto r = j->caixaMensagem(
      {"Pergunta?", "Atenção", platform::Icone::Pergunta, platform::Botoes::SimNao, platform::Resposta::Nao});
  EXPECT_EQ(r, platform::Resposta::Sim);
  EXPECT_EQ(texto, "&Sim|&Não");
}

// Errors that escape the window's handlers reach the handler in force, which the
// first lookup of the configuration folder makes the application's.
TEST_F(JanelaTeste, ErrosQueEscapamChegamAoTratadorEmVigor) {
  for (const char* programa : {"renovador", "lumo_servidor"}) {
    errors::TratadorAplicacao tratador("Atualizador");
    testes::FakeUI antes, ui;
    tratador.conecta(antes);
    config::Local local{config.comBarra(), &ambiente, '/', programa,
                        [&] { tratador.instala(errors::Tratamento::AppException); }};
    Dependencias d = Deps();
    d.tratador = &tratador;
    d.pastaConfiguracao = [&] { return config::PastaConfiguracao("KOVA.INI", local); };
    Acoes a;
    a.verifica = [] { throw errors::ErroDataset("Field 'NOME' must have a value"); };
    a.agendado = [] { throw std::bad_alloc(); };
    platform::IniFile kova(config / "KOVA.INI");
    kova.WriteString("COFIG", "Download_Semana", "DOM;SEG;TER;QUA;QUI;SEX;SAB");
    kova.WriteString("COFIG", "Download_Hora", "17:30;");
    relogio.define({2024, 1, 31, 17, 30, 0});
    auto j = std::make_unique<TFKOVADownload>(estado, d, std::move(a));
    const bool aplicacao = std::string(programa) == "renovador";
    EXPECT_EQ(tratador.emVigor(), aplicacao ? errors::Tratamento::AppException : errors::Tratamento::TrataExcecao);

    tratador.conecta(ui);
    j->BTNVERIFICA->click();
    QMetaObject::invokeMethod(j->TimerAg, "timeout");
    EXPECT_TRUE(j->BTNVERIFICA->isEnabled());  // the controls came back after the error
    ASSERT_EQ(ui.caixas.size(), 2u) << programa;
    EXPECT_EQ(ui.caixas[0].texto, "O Campo 'NOME' deve ser preenchido!!");
    EXPECT_EQ(ui.caixas[0].titulo, aplicacao ? "Atenção" : "Informação");
    EXPECT_EQ(ui.caixas[1].texto, aplicacao ? "O seguinte erro ocorreu...\rErro:std::bad_alloc"
                                            : "O seguinte erro ocorreu.\rErro:std::bad_alloc");

    // Once the window is gone, the handler shows through what it had before.
    j.reset();
    tratador.AppException(errors::Erro("no fim"));
    EXPECT_EQ(antes.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas.size(), 2u);
  }
}

}  // namespace
}  // namespace kova::app

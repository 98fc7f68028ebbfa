/*
 * Builds the core behind the main window. The constructor loads the settings and seeds the updater
 * state with both servers and the public key. dependencias() and acoes() hand out callbacks bound
 * to this object. liga() then creates the database and the Atualizador on the window's UI, and it
 * must run before any action is invoked.
 */
#include "app/visao/nucleo.h"

#include "config/caminho_por_tipo.h"
#include "config/pasta_configuracao.h"
#include "install/atualizador.h"
#include "install/relatorio_execucao.h"
#include "platform/arquivos.h"
#include "schedule/agendador.h"
#include "schedule/confdb.h"
#include "store/base_dados.h"
#include "store/salva_arquivos.h"
#include "transfer/servidores.h"
#include "versao.h"

namespace kova::app {

// Members initialize in declaration order: ambiente_ precedes renovador_, so CarregaRenovador
// receives a constructed environment.
NucleoJanela::NucleoJanela(std::vector<std::string> argumentos, errors::TratadorAplicacao& tratador)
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
  // segundoArgumento_ stays empty when fewer than two arguments were given.
  if (argumentos_.size() > 1) segundoArgumento_ = argumentos_[1];
}

NucleoJanela::~NucleoJanela() = default;

Dependencias NucleoJanela::dependencias() {
  Dependencias d;
  d.pastaPrograma = local_.pastaPrograma;
  // These lambdas capture this, so the Dependencias must not be used after the core is destroyed.
  d.pastaConfiguracao = [this] { return config::PastaConfiguracao("KOVA.INI", local_); };
  d.caminhoPorTipo = [this](const std::string& tipo) { return config::CaminhoPorTipo(tipo, local_); };
  d.arquivoProprio = platform::ExecutavelAtual();
  d.versao = kVersaoProjeto;
  d.relogio = &relogio_;
  d.ambiente = &ambiente_;
  d.argumentos = argumentos_;
  d.tratador = &tratador_;
  d.moduloLiberado = [this](platform::PortaUI& ui) { return moduloLiberado(ui); };
  return d;
}

// The runs are created after the window, which is their UI: the actions reach them when called.
Acoes NucleoJanela::acoes() {
  Acoes a;
  a.verifica = [this] { ComTrava([this] { atualizador_->VerificaAtualizacoes(false); }); };
  a.download = [this] { ComTrava([this] { atualizador_->EfetuaDownload(false); }); };
  // The scheduler tick takes the lock itself.
  a.agendado = [this] { Agendado(); };
  // Unlike verifica and download, fetching the catalog does not take the cross-process lock.
  a.buscaCatalogo = [this] { atualizador_->BuscaCatalogoNaAbertura(); };
  return a;
}

void NucleoJanela::liga(platform::PortaUI& ui, install::Servicos& servicos) {
  ui_ = &ui;
  // banco_ is created before atualizador_, which receives a reference to it.
  banco_ = std::make_unique<store::Tdm>(store::ContextoDoSistema(local_, renovador_, ui, segundoArgumento_));
  atualizador_ = std::make_unique<install::Atualizador>(estado_, ui, servicos, *banco_, relogio_, kVersaoProjeto);
  atualizador_->defineArmazenamento(store::SalvaArquivosNoBanco);
  atualizador_->definePacote(config::DisposicaoDoSistema().pacote);
}

install::OpcoesServicos NucleoJanela::opcoesServicos(platform::Janela janela) const {
  install::OpcoesServicos o;
  o.transferencia = transfer::OpcoesDe(renovador_);
  o.comandoWine = renovador_.TRANSFERENCIA.ComandoWine;
  // TempoLimiteInstalador is read as seconds; for example, 300 gives a five-minute limit.
  o.limitePrograma = std::chrono::seconds(renovador_.TRANSFERENCIA.TempoLimiteInstalador);
  o.janela = janela;
  return o;
}

bool NucleoJanela::moduloLiberado(platform::PortaUI& ui) {
  try {
    integration::TfrmQTSModulo frm(sessao_, ui, chaves(), argumentos_, platform::ExecutavelAtual().string());
    // Any exception while building or asking the module form goes to the handler and counts as not
    // authorized.
    return frm.MODULO_LIBERADO();
  } catch (const std::exception& e) {
    tratador_.AppException(e);
    return false;
  }
}

std::filesystem::path NucleoJanela::kovaIni() const {
  return schedule::ArquivoKovaIni(config::PastaConfiguracao("KOVA.INI", local_));
}

bool NucleoJanela::statusT() const { return sessao_.StatusT || integration::ModoDesenvolvimento(argumentos_); }

void NucleoJanela::ComTrava(const std::function<void()>& execucao) {
  // When the lock is held elsewhere, ExecutaComTrava returns false and the in-use notice is shown
  // instead of running; ui_ is set by liga().
  if (!schedule::ExecutaComTrava(local_.pastaPrograma, execucao)) ui_->caixaMensagem(schedule::AvisoEmUso());
}

void NucleoJanela::Agendado() {
  install::RegistroExecucao r;
  r.inicio = relogio_.agora();
  // The tray tick passes true where the buttons pass false; the recorded start and end times
  // bracket only this check.
  r.sucesso = atualizador_->VerificaAtualizacoes(true);
  r.fim = relogio_.agora();
  r.falhas = atualizador_->Falhas();
  try {
    install::ConcluiExecucao(local_.pastaPrograma, r, renovador_, *ui_, [this] { ui_->processMessages(); });
  } catch (const std::exception& e) {
    // A failure while recording the run is shown as a message and does not leave the timer
    // callback.
    platform::SetMensagem(*ui_, e.what(), true);
  }
}

}  // namespace kova::app

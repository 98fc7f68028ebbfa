#include "app/headless.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/linha_comando.h"
#include "app/servico.h"
#include "config/instalacao.h"
#include "config/pasta_configuracao.h"
#include "config/renovador.h"
#include "errors/app_exception.h"
#include "install/atualizador.h"
#include "install/servicos_reais.h"
#include "platform/locale.h"
#include "platform/relogio.h"
#include "schedule/agendador.h"
#include "schedule/aviso_agenda.h"
#include "schedule/log_download.h"
#include "store/base_dados.h"
#include "store/salva_arquivos.h"
#include "transfer/servidores.h"
#include "versao.h"

namespace kova::app {

namespace {

// The messages' CR LF and lone CR line breaks as LF.
std::string ParaTerminal(const std::string& texto) {
  std::string r;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] != '\r') {
      r += texto[i];
    } else if (i + 1 >= texto.size() || texto[i + 1] != '\n') {
      r += '\n';
    }
  }
  return r;
}

// History lines go to standard output as they are added; balloons go nowhere.
// A message box (the store's warnings) becomes a history line.
class UiTerminal : public platform::PortaUI {
 public:
  std::vector<std::string> historico;
  bool erro = false;

  platform::Resposta caixaMensagem(const platform::Mensagem& m) override {
    if (m.icone == platform::Icone::Erro) erro = true;
    adicionaHistorico(m.texto);
    return m.padrao;
  }
  void adicionaHistorico(const std::string& linha) override {
    historico.push_back(linha);
    std::printf("%s\n", ParaTerminal(linha).c_str());
    std::fflush(stdout);
  }
  void mostraBalao(const std::string&) override {}
  void defineStatus(const std::string&) override {}
  void defineBaixando(const std::string&) override {}
  void mostraAguarde(bool) override {}
  void defineProgresso(platform::Barra, std::int64_t, std::int64_t) override {}
  void processMessages() override {
    if (bomba) bomba();
  }
  void cursorOcupado(bool) override {}

  std::function<void()> bomba;  // the service's ticks during a run
};

// The texts of the application's exception handler go to standard error and to the history.
void ConectaTratador(errors::TratadorAplicacao& tratador, UiTerminal& ui) {
  tratador.conecta([&ui](const platform::Mensagem& m) {
    const std::string texto = ParaTerminal(m.texto);
    std::fprintf(stderr, "%s\n", texto.c_str());
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = texto.find('\n', inicio)) != std::string::npos; inicio = fim + 1)
      ui.adicionaHistorico(texto.substr(inicio, fim - inicio));
    ui.adicionaHistorico(texto.substr(inicio));
  });
}

// Test hook: KOVA_TESTE_PAUSA="<step>:<file>" stops the run at the named step of
// the download run or of the store's creation, after writing the file, until
// the process is killed. Empty without it.
std::function<void(const std::string&)> PausaDeTeste() {
  const char* v = std::getenv("KOVA_TESTE_PAUSA");
  const std::string pausa = v ? v : "";
  const auto dois = pausa.find(':');
  if (dois == std::string::npos) return {};
  return [passo = pausa.substr(0, dois), marca = pausa.substr(dois + 1)](const std::string& nome) {
    if (passo != nome) return;
    if (std::FILE* f = std::fopen(marca.c_str(), "w")) std::fclose(f);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  };
}

// One unattended check and the download run it starts. True when it ended without an error.

bool RodaAgendado(UiTerminal& ui, errors::TratadorAplicacao& tratador, const config::Local& local,
                  const platform::Relogio& relogio) {
  try {
    const config::Renovador renovador = config::CarregaRenovador(config::AmbienteDe(local));
    install::EstadoAtualizador estado;
    install::CarregaEstado(estado, local, renovador);
    install::OpcoesServicos opcoes;
    opcoes.transferencia = transfer::OpcoesDe(renovador);
    opcoes.comandoWine = renovador.TRANSFERENCIA.ComandoWine;
    opcoes.limitePrograma = std::chrono::seconds(renovador.TRANSFERENCIA.TempoLimiteInstalador);
    install::ServicosReais servicos(ui, tratador, renovador, opcoes);
    const auto pausa = PausaDeTeste();
    store::ContextoTdm contexto = store::ContextoDoSistema(local, renovador, ui, "");
    contexto.aoPasso = pausa;
    store::Tdm banco(std::move(contexto));
    install::Atualizador atualizador(estado, ui, servicos, banco, relogio, kVersaoProjeto);
    atualizador.defineArmazenamento(store::SalvaArquivosNoBanco);
    atualizador.definePacote(config::DisposicaoDoSistema().pacote);
    if (pausa) atualizador.defineAoPasso([pausa](const char* nome) { pausa(nome); });
    estado.EmUso = true;
    return atualizador.VerificaAtualizacoes(true);
  } catch (...) {
    errors::TrataExcecaoAtual(tratador);
    return false;
  }
}

// The history of a run into the DownloadLog folder; false when it could not be written.
bool GravaHistorico(const UiTerminal& ui, const config::Local& local, const platform::Relogio& relogio) {
  try {
    const std::string pasta = config::PastaConfiguracao("KOVA.INI", local);
    const auto arquivo = schedule::SalvaHistorico(ui.historico, pasta, relogio.agora());
    if (!arquivo.empty()) {
      const config::Renovador renovador = config::CarregaRenovador(config::AmbienteDe(local));
      schedule::RemoveHistoricoAntigo(pasta, relogio.agora(), renovador.SERVICO.DiasHistorico);
    }
    if (!arquivo.empty()) std::fprintf(stderr, "Histórico gravado em %s\n", arquivo.string().c_str());
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
}

int ExecutaAgendado() {
  platform::GaranteLocaleUtf8();
  UiTerminal ui;
  errors::TratadorAplicacao tratador(kTituloAplicacao);
  ConectaTratador(tratador, ui);
  platform::RelogioSistema relogio;
  config::Local local = config::LocalDoSistema();
  local.instalaTratador = [&tratador] { tratador.instala(errors::Tratamento::AppException); };
  bool ok = false, executou = false;
  try {
    executou = schedule::ExecutaComTrava(local.pastaPrograma, [&] { ok = RodaAgendado(ui, tratador, local, relogio); });
    if (!executou) schedule::RegistraCancelamento(ui, relogio.agora());
  } catch (...) {
    errors::TrataExcecaoAtual(tratador);
  }
  if (!GravaHistorico(ui, local, relogio)) ok = false;
  const bool semErro = !ui.erro && tratador.alcancado() == 0;
  if (!executou && semErro) return 2;
  return ok && semErro ? 0 : 1;
}

// The service's clock: the system's, or one that starts at KOVA_RELOGIO_INICIO
// ("YYYY-MM-DD HH:MM", for the tests) and runs on from there.
class RelogioServico : public platform::Relogio {
 public:
  RelogioServico() {
    const char* inicio = std::getenv("KOVA_RELOGIO_INICIO");
    platform::DataHora d;
    if (inicio && std::sscanf(inicio, "%d-%d-%d %d:%d", &d.ano, &d.mes, &d.dia, &d.hora, &d.minuto) == 5)
      deslocamento_ = platform::SegundosLocais(d) - std::time(nullptr);
  }
  platform::DataHora agora() const override {
    return platform::DataHoraLocal(static_cast<long long>(std::time(nullptr)) + deslocamento_);
  }

 private:
  long long deslocamento_ = 0;
};

// The service: once a minute the schedule is read again from KOVA.INI and the
// tick applied. A run blocks the loop; the minutes that begin meanwhile are
// ticked from the run's pumping points, where a due one is cancelled as in the
// window. SIGTERM and SIGINT wait for the run in hand to end.
class Servico {
 public:
  Servico() : conf_([this] { return std::filesystem::path(config::PastaConfiguracao("KOVA.INI", local_)); }) {}

  int Executa() {
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGINT);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    std::printf("Serviço de agendamento do Atualizador de Sistemas iniciado.\n");
    std::fflush(stdout);
    for (;;) {
      if (NovoMinuto(relogio_.agora())) Tick();
      timespec espera{std::max(1, 60 - relogio_.agora().segundo), 0};
      if (sigtimedwait(&sinais, nullptr, &espera) > 0) break;
    }
    std::printf("Serviço de agendamento do Atualizador de Sistemas finalizado.\n");
    return 0;
  }

 private:
  bool NovoMinuto(const platform::DataHora& agora) {
    const std::string minuto = platform::FormataDataHora(agora);
    if (minuto == ultimoMinuto_) return false;
    ultimoMinuto_ = minuto;
    return true;
  }

  void Tick() {
    UiTerminal ui;
    errors::TratadorAplicacao tratador(kTituloAplicacao);
    ConectaTratador(tratador, ui);
    // The same handler rules as an unattended run started by hand, for this tick.
    local_.instalaTratador = [&tratador] { tratador.instala(errors::Tratamento::AppException); };
    const schedule::ContextoTick c{ui, relogio_, local_.pastaPrograma,
                                   [this] { return config::PastaConfiguracao("KOVA.INI", local_); }};
    try {
      conf_.carregaConf();
      aviso_.Verifica(ui, conf_.ArquivoConfiguracao(), relogio_.agora());
      schedule::TimerAgTimer(conf_.AgendaDownload(), c, false, [&] {
        ui.bomba = [&] {
          if (!NovoMinuto(relogio_.agora())) return;
          conf_.carregaConf();
          schedule::TimerAgTimer(conf_.AgendaDownload(), c, true, {});
        };
        RodaAgendado(ui, tratador, local_, relogio_);
        ui.bomba = nullptr;
      });
    } catch (...) {
      errors::TrataExcecaoAtual(tratador);
    }
    GravaHistorico(ui, local_, relogio_);
    local_.instalaTratador = nullptr;
  }

  config::Local local_ = config::LocalDoSistema();
  RelogioServico relogio_;
  schedule::TCONFDB conf_;
  schedule::AvisoAgenda aviso_;
  std::string ultimoMinuto_;
};

// The suite's folder of the packaged programs is checked before anything reads it.
bool DisposicaoValida() {
  try {
    config::DisposicaoDoSistema();
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "renovador: %s\n", e.what());
    return false;
  }
}

}  // namespace

std::optional<int> ExecutaSemJanela(int argc, char** argv) {
  const LinhaComando linha = InterpretaLinhaComando(argc, argv);
  config::DefinePastaLinhaComando(linha.pasta);
  const bool usaPasta = linha.modo != Modo::Invalido && linha.modo != Modo::Versao && linha.modo != Modo::Ajuda;
  if (usaPasta && !DisposicaoValida()) return 1;
  switch (linha.modo) {
    case Modo::Janela:
      return std::nullopt;
    case Modo::Invalido:
      std::fprintf(stderr, "renovador: %s\n\n%s", linha.erro.c_str(), kUso);
      return kCodigoUsoInvalido;
    case Modo::Versao:
      std::printf("%s\n", kVersaoProjeto);
      return 0;
    case Modo::Ajuda:
      std::fputs(kUso, stdout);
      return 0;
    case Modo::Agendado:
      return ExecutaAgendado();
    case Modo::Servico:
      platform::GaranteLocaleUtf8();
      try {
        return Servico().Executa();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
      }
    case Modo::Instala:
    case Modo::Desinstala:
      return ExecutaComandoServico(linha.modo == Modo::Instala);
  }
  return std::nullopt;
}

}  // namespace kova::app

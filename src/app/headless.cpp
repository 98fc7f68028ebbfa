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

#include "agendado/execucao.h"
#include "app/aplicacao.h"
#include "app/linha_comando.h"
#include "app/servico.h"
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
    agendado::UiTerminal ui;
    errors::TratadorAplicacao tratador(kTituloAplicacao);
    agendado::ConectaTratador(tratador, ui);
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
        agendado::RodaAgendado(ui, tratador, local_, relogio_);
        ui.bomba = nullptr;
      });
    } catch (...) {
      errors::TrataExcecaoAtual(tratador);
    }
    agendado::GravaHistorico(ui, local_, relogio_);
    local_.instalaTratador = nullptr;
  }

  config::Local local_ = config::LocalDoSistema();
  RelogioServico relogio_;
  schedule::TCONFDB conf_;
  schedule::AvisoAgenda aviso_;
  std::string ultimoMinuto_;
};

}  // namespace

std::optional<int> ExecutaSemJanela(int argc, char** argv) {
  const LinhaComando linha = InterpretaLinhaComando(argc, argv);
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
      return agendado::ExecutaAgendado(kTituloAplicacao);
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
      return ExecutaComandoServico(argc, argv);
  }
  return std::nullopt;
}

}  // namespace kova::app

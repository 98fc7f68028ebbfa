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
#include "app/linha_comando.h"
#include "app/servico.h"
#include "config/instalacao.h"
#include "config/pasta_configuracao.h"
#include "config/renovador.h"
#include "errors/app_exception.h"
#include "install/atualizador.h"
#include "install/estado_instalacao.h"
#include "install/relatorio_execucao.h"
#include "install/servicos_reais.h"
#include "platform/arquivos.h"
#include "platform/locale.h"
#include "platform/relogio.h"
#include "platform/servico_sistema.h"
#include "schedule/agendador.h"
#include "schedule/aviso_agenda.h"
#include "schedule/horarios.h"
#include "schedule/log_download.h"
#include "store/base_dados.h"
#include "store/salva_arquivos.h"
#include "transfer/servidores.h"
#include "versao.h"

namespace kova::app {

namespace {

using agendado::ConectaTratador;
using agendado::Escreve;
using agendado::ExecutaERegistra;
using agendado::GravaHistorico;
using agendado::ParaTerminal;
using agendado::RecusadoComoAdministrador;
using agendado::UiTerminal;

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
    Escreve(stdout, platform::Prioridade::Informacao, "Serviço de agendamento do Atualizador de Sistemas iniciado.");
    status_ = Status();
    platform::NotificaPronto(status_);
    ComHistorico([this](UiTerminal& ui, errors::TratadorAplicacao& tratador) { AoIniciar(ui, tratador); });
    for (;;) {
      if (NovoMinuto(relogio_.agora())) {
        // Rights that others could change since the start end the service (its manager says so).
        if (RecusadoComoAdministrador()) return 1;
        ComHistorico([this](UiTerminal& ui, errors::TratadorAplicacao& tratador) { Tick(ui, tratador); });
      }
      AtualizaStatus();
      timespec espera{std::max(1, 60 - relogio_.agora().segundo), 0};
      if (sigtimedwait(&sinais, nullptr, &espera) > 0) break;
    }
    platform::NotificaParando();
    Escreve(stdout, platform::Prioridade::Informacao, "Serviço de agendamento do Atualizador de Sistemas finalizado.");
    return 0;
  }

 private:
  // The service manager's status line: the next slot and the last run.
  std::string Status() {
    try {
      conf_.carregaConf();
      return install::LinhaDeStatus(install::UltimaExecucao(local_.pastaPrograma), conf_.AgendaDownload(),
                                    relogio_.agora());
    } catch (const std::exception& e) {
      return ParaTerminal(e.what());
    }
  }

  void AtualizaStatus() {
    std::string status = Status();
    if (status == status_) return;
    status_ = std::move(status);
    platform::NotificaStatus(status_);
  }

  bool NovoMinuto(const platform::DataHora& agora) {
    const std::string minuto = platform::FormataDataHora(agora);
    if (minuto == ultimoMinuto_) return false;
    ultimoMinuto_ = minuto;
    return true;
  }

  // A step of the service with a history of its own, saved after it, and the
  // same handler rules as an unattended run started by hand.
  template <class Passo>
  void ComHistorico(Passo&& passo) {
    UiTerminal ui;
    errors::TratadorAplicacao tratador(kTituloAplicacao);
    ConectaTratador(tratador, ui);
    local_.instalaTratador = [&tratador] { tratador.instala(errors::Tratamento::AppException); };
    try {
      passo(ui, tratador);
    } catch (...) {
      errors::TrataExcecaoAtual(tratador);
    }
    GravaHistorico(ui, local_, relogio_);
    local_.instalaTratador = nullptr;
  }

  // The check of a slot, under the lock; the minutes that begin meanwhile are
  // ticked from the run's pumping points.
  void ExecutaHorario(UiTerminal& ui, errors::TratadorAplicacao& tratador) {
    const schedule::ContextoTick c = Contexto(ui);
    ui.bomba = [this, c] {
      if (!NovoMinuto(relogio_.agora())) return;
      conf_.carregaConf();
      if (schedule::TimerAgTimer(conf_.AgendaDownload(), c, true, {}) == schedule::ResultadoTick::Cancelado)
        install::GravaReferenciaAgenda(local_.pastaPrograma, relogio_.agora());
    };
    ExecutaERegistra(ui, tratador, local_, relogio_);
    ui.bomba = nullptr;
  }

  schedule::ContextoTick Contexto(UiTerminal& ui) {
    return {ui, relogio_, local_.pastaPrograma, [this] { return config::PastaConfiguracao("KOVA.INI", local_); }};
  }

  void Tick(UiTerminal& ui, errors::TratadorAplicacao& tratador) {
    const platform::DataHora agora = relogio_.agora();
    conf_.carregaConf();
    aviso_.Verifica(ui, conf_.ArquivoConfiguracao(), agora);
    const auto r =
        schedule::TimerAgTimer(conf_.AgendaDownload(), Contexto(ui), false, [&] { ExecutaHorario(ui, tratador); });
    if (r != schedule::ResultadoTick::ForaDeHorario) install::GravaReferenciaAgenda(local_.pastaPrograma, agora);
  }

  // The slots that passed since the service last ran are reported; with
  // RecuperaAtrasada the latest is run now, unless a run came after it.
  void AoIniciar(UiTerminal& ui, errors::TratadorAplicacao& tratador) {
    const platform::DataHora agora = relogio_.agora();
    conf_.carregaConf();
    if (const auto referencia = install::ReferenciaAgenda(local_.pastaPrograma)) {
      const auto perdidos = schedule::HorariosEntre(conf_.AgendaDownload(), *referencia, agora);
      if (perdidos.quantos > 0) RecuperaPerdido(ui, tratador, perdidos);
    }
    install::GravaReferenciaAgenda(local_.pastaPrograma, agora);
  }

  void RecuperaPerdido(UiTerminal& ui, errors::TratadorAplicacao& tratador, const schedule::HorariosPassados& p) {
    const std::string quando = schedule::FormataHorarioCurto(p.ultimo);
    platform::SetMensagem(ui, platform::kSeparador, true);
    platform::SetMensagem(
        ui,
        p.quantos == 1
            ? "Atenção: a verificação agendada de " + quando + " não foi feita: o serviço não estava em execução."
            : "Atenção: " + std::to_string(p.quantos) +
                  " verificações agendadas não foram feitas enquanto o serviço não estava em "
                  "execução; a última, " +
                  quando + ".",
        true);
    const auto ultima = install::UltimaExecucao(local_.pastaPrograma);
    if (ultima && ultima->inicio >= p.ultimo) {
      platform::SetMensagem(
          ui, "Uma verificação foi feita depois, em " + platform::FormataDataHora(ultima->inicio) + ".", true);
    } else if (!config::CarregaRenovador(config::AmbienteDe(local_)).SERVICO.RecuperaAtrasada) {
      platform::SetMensagem(ui,
                            "A próxima será no horário seguinte da agenda ([SERVICO] RecuperaAtrasada=1 no "
                            "renovador.ini a executaria ao iniciar o serviço).",
                            true);
    } else {
      platform::SetMensagem(ui, "Executando agora a verificação perdida ([SERVICO] RecuperaAtrasada).", true);
      const auto c = Contexto(ui);
      if (!schedule::ExecutaComTrava(local_.pastaPrograma, [&] {
            schedule::PastaDownloadLog(c.pastaConfiguracao());
            ExecutaHorario(ui, tratador);
          }))
        schedule::RegistraCancelamento(ui, relogio_.agora());
    }
    platform::SetMensagem(ui, platform::kSeparador, true);
  }

  config::Local local_ = config::LocalDoSistema();
  RelogioServico relogio_;
  schedule::TCONFDB conf_;
  schedule::AvisoAgenda aviso_;
  std::string ultimoMinuto_;
  std::string status_;
};

// --estado: the last run and the next slot, the code for monitoring systems.
int ExecutaEstado() {
  platform::GaranteLocaleUtf8();
  try {
    const config::Local local = config::LocalDoSistema();
    const schedule::TCONFDB conf(
        [&local] { return std::filesystem::path(config::PastaConfiguracao("KOVA.INI", local)); });
    const auto s = install::Situacao(install::UltimaExecucao(local.pastaPrograma), conf.AgendaDownload(),
                                     RelogioServico().agora());
    std::fputs(s.texto.c_str(), stdout);
    return s.codigo;
  } catch (const std::exception& e) {
    Escreve(stderr, platform::Prioridade::Erro, ParaTerminal(e.what()));
    return install::kEstadoFalha;
  }
}

template <std::size_t N>
std::string Marcadas(const std::array<schedule::EntradaAgenda, N>& entradas) {
  std::string r;
  for (const auto& e : entradas)
    if (e.marcada()) r += (r.empty() ? "" : ", ") + e.chave;
  return r.empty() ? "nenhum" : r;
}

// --agenda: the schedule of KOVA.INI and the next slot; with days and times,
// written first as the window writes it. 1 when it can never run.
int ExecutaAgenda(const std::vector<std::string>& valores) {
  platform::GaranteLocaleUtf8();
  schedule::TAgenda nova;
  if (!valores.empty()) {
    if (const std::string erro = schedule::MarcaAgenda(nova, valores[0], valores[1]); !erro.empty()) {
      std::fprintf(stderr, "renovador: %s\n", erro.c_str());
      return kCodigoUsoInvalido;
    }
  }
  try {
    const config::Local local = config::LocalDoSistema();
    schedule::TCONFDB conf([&local] { return std::filesystem::path(config::PastaConfiguracao("KOVA.INI", local)); });
    if (!valores.empty()) {
      conf.AgendaDownload() = nova;
      schedule::GravaAgenda(conf, local.pastaPrograma, config::AmbienteDe(local));
      conf.carregaConf();
    }
    const auto& agenda = conf.AgendaDownload();
    const auto proxima = schedule::ProximoHorario(agenda, RelogioServico().agora());
    std::printf("Agenda em %s\nDias: %s\nHorários: %s\nPróxima verificação: %s\n",
                conf.ArquivoConfiguracao().string().c_str(), Marcadas(agenda.Semana).c_str(),
                Marcadas(agenda.Hora).c_str(), proxima ? schedule::FormataHorarioCurto(*proxima).c_str() : "nenhuma");
    const auto problemas = schedule::ProblemasDaAgenda(conf.ArquivoConfiguracao());
    for (const auto& p : problemas) std::printf("Atenção: %s\n", p.c_str());
    return problemas.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    Escreve(stderr, platform::Prioridade::Erro, ParaTerminal(e.what()));
    return 1;
  }
}

// The suite's folder of the packaged programs is checked before anything reads it.
bool DisposicaoValida() {
  try {
    config::DisposicaoDoSistema();
    return true;
  } catch (const std::exception& e) {
    Escreve(stderr, platform::Prioridade::Erro, "renovador: " + ParaTerminal(e.what()));
    return false;
  }
}

}  // namespace

std::optional<int> ExecutaSemJanela(int argc, char** argv) {
  const LinhaComando linha = InterpretaLinhaComando(argc, argv);
  config::DefinePastaLinhaComando(linha.pasta);
  const bool usaPasta = linha.modo != Modo::Invalido && linha.modo != Modo::Versao && linha.modo != Modo::Ajuda;
  if (usaPasta && !DisposicaoValida()) return 1;
  const bool executa = linha.modo == Modo::Agendado || linha.modo == Modo::Servico || linha.modo == Modo::Instala ||
                       linha.modo == Modo::Desinstala;
  if (executa && RecusadoComoAdministrador()) return 1;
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
    case Modo::Estado:
      return ExecutaEstado();
    case Modo::Agenda:
      return ExecutaAgenda(linha.posicionais);
    case Modo::Servico:
      platform::GaranteLocaleUtf8();
      try {
        return Servico().Executa();
      } catch (const std::exception& e) {
        Escreve(stderr, platform::Prioridade::Erro, ParaTerminal(e.what()));
        return 1;
      }
    case Modo::Instala:
    case Modo::Desinstala:
      return ExecutaComandoServico(linha.modo == Modo::Instala);
  }
  return std::nullopt;
}

}  // namespace kova::app

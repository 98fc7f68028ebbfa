#include "agendado/servico.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "agendado/execucao.h"
#include "config/renovador.h"
#include "install/estado_instalacao.h"
#include "install/relatorio_execucao.h"
#include "platform/arquivos.h"
#include "platform/conta_rede.h"
#include "platform/ini_file.h"
#include "platform/servico_sistema.h"
#include "schedule/agendador.h"
#include "schedule/aviso_agenda.h"
#include "schedule/confdb.h"
#include "schedule/credenciais.h"
#include "schedule/horarios.h"
#include "schedule/log_download.h"

namespace kova::agendado {

RelogioServico::RelogioServico() {
  const auto inicio = platform::AmbienteSistema().variavel("KOVA_RELOGIO_INICIO");
  platform::DataHora d;
  if (inicio && std::sscanf(inicio->c_str(), "%d-%d-%d %d:%d", &d.ano, &d.mes, &d.dia, &d.hora, &d.minuto) == 5)
    deslocamento_ = platform::SegundosLocais(d) - std::time(nullptr);
}

platform::DataHora RelogioServico::agora() const {
  return platform::DataHoraLocal(static_cast<long long>(std::time(nullptr)) + deslocamento_);
}

std::chrono::seconds TempoDeParada(const config::Renovador& r) {
  return std::chrono::seconds(r.TRANSFERENCIA.TempoLimiteInstalador) + std::chrono::minutes(15);
}

std::optional<std::string> AmbienteServico::variavel(const std::string& nome) const {
  if (nome == "APPDATA") {
    try {
      const platform::IniFile ini(platform::CaminhoSemCaixa(pastaPrograma_, "KOVA.INI"));
      const std::string appdata = platform::Trim(ini.ReadString("COFIG", "DOWNLOAD_SV_APPDATA", ""));
      if (!appdata.empty()) return appdata;
    } catch (const std::exception&) {
      // an unreadable file names nobody
    }
  }
  return base_.variavel(nome);
}

namespace {

// A run blocks the loop; the minutes that begin meanwhile are ticked from the
// run's pumping points, where a due one is cancelled as in the window. A stop
// ends the run in hand after the file it is fetching or installing.
class Servico {
 public:
  explicit Servico(platform::PedidoParada& parada)
      : parada_(parada),
        conf_([this] { return std::filesystem::path(config::PastaConfiguracao("KOVA.INI", local_)); }) {
    local_.ambiente = &ambiente_;
  }

  int Executa() {
    Escreve(stdout, platform::Prioridade::Informacao, "Serviço de agendamento do Atualizador de Sistemas iniciado.");
    status_ = Status();
    platform::NotificaPronto(status_);
    ComHistorico([this](UiTerminal& ui, errors::TratadorAplicacao& tratador) { AoIniciar(ui, tratador); });
    while (!parada_.Pedida()) {
      if (NovoMinuto(relogio_.agora())) {
        // Rights that others could change since the start end the service (its manager says so).
        if (RecusadoComoAdministrador()) return 1;
        ComHistorico([this](UiTerminal& ui, errors::TratadorAplicacao& tratador) { Tick(ui, tratador); });
      }
      AtualizaStatus();
      if (parada_.Espera(std::chrono::seconds(std::max(1, 60 - relogio_.agora().segundo)))) break;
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
    errors::TratadorAplicacao tratador("Atualizador");
    ConectaTratador(tratador, ui);
    local_.instalaTratador = [&tratador] { tratador.instala(errors::Tratamento::AppException); };
    try {
      const auto conta = ContaDeRede(ui);
      passo(ui, tratador);
    } catch (...) {
      errors::TrataExcecaoAtual(tratador);
    }
    GravaHistorico(ui, local_, relogio_);
    local_.instalaTratador = nullptr;
  }

  // The network account recorded in KOVA.INI, for this step; none when no
  // user is recorded, or (with a history line) when it cannot log on.
  std::unique_ptr<platform::ContaDeRede> ContaDeRede(UiTerminal& ui) {
    std::string usuario;
    try {
      schedule::TEvCriptografa crip(config::CarregaRenovador(config::AmbienteDe(local_)).CHAVES.Crip);
      const auto c = schedule::CredenciaisDoServico(config::ArquivoKovaIni(local_), crip);
      usuario = platform::Trim(c.usuario);
      if (usuario.empty()) return nullptr;
      return std::make_unique<platform::ContaDeRede>(usuario, c.senha);
    } catch (const std::exception& e) {
      platform::SetMensagem(
          ui,
          "Atenção: o usuário de autenticação na rede \"" + usuario +
              "\" não pôde ser usado; o serviço continua com a sua própria conta.\r\nErro: " + e.what(),
          true);
      return nullptr;
    }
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
    ui.parada = [this] { return parada_.Pedida(); };
    ExecutaERegistra(ui, tratador, local_, relogio_);
    ui.bomba = nullptr;
    ui.parada = nullptr;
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

  platform::PedidoParada& parada_;
  config::Local local_ = config::LocalDoSistema();
  AmbienteServico ambiente_{local_.pastaPrograma, config::AmbienteDe(local_)};
  RelogioServico relogio_;
  schedule::TCONFDB conf_;
  schedule::AvisoAgenda aviso_;
  std::string ultimoMinuto_;
  std::string status_;
};

}  // namespace

int ExecutaServico(platform::PedidoParada& parada) { return Servico(parada).Executa(); }

}  // namespace kova::agendado

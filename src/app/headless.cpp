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

// Each line of `texto` on standard output or error, with its journal priority
// when that stream is the journal.
void Escreve(std::FILE* f, platform::Prioridade p, const std::string& texto) {
  const int descritor = f == stderr ? 2 : 1;
  std::size_t inicio = 0;
  for (std::size_t fim = 0; fim != std::string::npos; inicio = fim + 1) {
    fim = texto.find('\n', inicio);
    std::fprintf(f, "%s\n", platform::ComPrioridade(descritor, p, texto.substr(inicio, fim - inicio)).c_str());
  }
  std::fflush(f);
}

bool ComecaCom(const std::string& texto, const std::string& inicio) {
  return platform::Minusculas(texto.substr(0, inicio.size())) == platform::Minusculas(inicio);
}

// The priority of a history line by its opening words: a run's failures are
// errors, what asks for the administrator's attention a warning.
platform::Prioridade PrioridadeDaLinha(const std::string& linha) {
  static const std::string erros[] = {install::kArquivoNaoAtualizado, install::kArquivoNaoArmazenado,
                                      install::kFimComFalhas,         install::kFimSemArmazenar,
                                      install::kArmazenamentoFalhou,  install::kInstaladorNaoExecutado,
                                      install::kSemConexao,           "Ocorreram problemas"};
  static const std::string avisos[] = {
      "Atenção",           schedule::kEmUso,       "O comando de falha ",          install::kProxiExposto,
      install::kSemResumo, install::kNomeInvalido, install::kArmazenamentoPendente};
  for (const auto& e : erros)
    if (ComecaCom(linha, e)) return platform::Prioridade::Erro;
  for (const auto& a : avisos)
    if (ComecaCom(linha, a)) return platform::Prioridade::Aviso;
  return platform::Prioridade::Informacao;
}

// History lines go to standard output as they are added; balloons go nowhere.
// A message box (the store's warnings) becomes a history line.
class UiTerminal : public platform::PortaUI {
 public:
  std::vector<std::string> historico;
  bool erro = false;

  platform::Resposta caixaMensagem(const platform::Mensagem& m) override {
    if (m.icone == platform::Icone::Erro) erro = true;
    const bool aviso = m.icone == platform::Icone::Aviso;
    registra(m.texto, m.icone == platform::Icone::Erro ? platform::Prioridade::Erro
                      : aviso                          ? platform::Prioridade::Aviso
                                                       : PrioridadeDaLinha(m.texto));
    return m.padrao;
  }
  void adicionaHistorico(const std::string& linha) override { registra(linha, PrioridadeDaLinha(linha)); }
  void registra(const std::string& linha, platform::Prioridade p) {
    historico.push_back(linha);
    Escreve(stdout, p, ParaTerminal(linha));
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
    Escreve(stderr, platform::Prioridade::Erro, texto);
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = texto.find('\n', inicio)) != std::string::npos; inicio = fim + 1)
      ui.registra(texto.substr(inicio, fim - inicio), platform::Prioridade::Erro);
    ui.registra(texto.substr(inicio), platform::Prioridade::Erro);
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

// With the system's full rights nothing goes on while another account could
// change the program or renovador.ini: true then, with the reason on standard error.
bool RecusadoComoAdministrador() {
  const auto recusa = config::RecusaComoAdministrador(platform::AmbienteSistema());
  if (recusa) Escreve(stderr, platform::Prioridade::Erro, *recusa);
  return recusa.has_value();
}

// One unattended check and the download run it starts: whether it ended
// without an error, and the files it could not update.
struct ResultadoAgendado {
  bool ok = false;
  std::vector<std::string> falhas;
};

ResultadoAgendado RodaAgendado(UiTerminal& ui, errors::TratadorAplicacao& tratador, const config::Local& local,
                               const platform::Relogio& relogio) {
  ResultadoAgendado r;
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
    r.ok = atualizador.VerificaAtualizacoes(true);
    r.falhas = atualizador.Falhas();
  } catch (...) {
    errors::TrataExcecaoAtual(tratador);
    r.ok = false;
  }
  return r;
}

// A check run from start to end: recorded in the state file for --estado, and
// on failure the administrator's command called. Neither changes the outcome.
bool ExecutaERegistra(UiTerminal& ui, errors::TratadorAplicacao& tratador, const config::Local& local,
                      const platform::Relogio& relogio) {
  const int errosAntes = tratador.alcancado();
  const bool erroAntes = ui.erro;
  ui.erro = false;
  install::RegistroExecucao registro;
  registro.inicio = relogio.agora();
  ResultadoAgendado r = RodaAgendado(ui, tratador, local, relogio);
  registro.fim = relogio.agora();
  registro.sucesso = r.ok && !ui.erro && tratador.alcancado() == errosAntes;
  registro.falhas = std::move(r.falhas);
  ui.erro = ui.erro || erroAntes;
  try {
    install::ConcluiExecucao(local.pastaPrograma, registro, config::CarregaRenovador(config::AmbienteDe(local)), ui,
                             [&ui] { ui.processMessages(); });
  } catch (const std::exception& e) {
    ui.registra(e.what(), platform::Prioridade::Erro);
  }
  return registro.sucesso;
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
    if (!arquivo.empty()) Escreve(stderr, platform::Prioridade::Informacao, "Histórico gravado em " + arquivo.string());
    return true;
  } catch (const std::exception& e) {
    Escreve(stderr, platform::Prioridade::Erro, e.what());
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
    executou =
        schedule::ExecutaComTrava(local.pastaPrograma, [&] { ok = ExecutaERegistra(ui, tratador, local, relogio); });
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
      return ExecutaAgendado();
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

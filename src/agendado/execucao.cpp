/*
 * Runs one unattended check from a terminal. ExecutaAgendado builds a UiTerminal and the exception
 * handler, takes the installation's lock and calls ExecutaERegistra, which times RodaAgendado and
 * records the outcome; GravaHistorico then saves the lines the UI collected. Every history line
 * and message box passes through UiTerminal::registra, which keeps it in historico and writes it
 * to standard output at the priority PrioridadeDaLinha or the icon gives. The ui.erro flag and the
 * handler's count of errors reached are shared across these calls and decide both success and the
 * exit code.
 */
#include "agendado/execucao.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "config/instalacao.h"
#include "config/renovador.h"
#include "install/atualizador.h"
#include "install/estado_instalacao.h"
#include "install/relatorio_execucao.h"
#include "install/servicos_reais.h"
#include "platform/ambiente.h"
#include "platform/arquivos.h"
#include "platform/locale.h"
#include "schedule/agendador.h"
#include "schedule/aviso_agenda.h"
#include "schedule/log_download.h"
#include "store/base_dados.h"
#include "store/salva_arquivos.h"
#include "transfer/servidores.h"
#include "versao.h"

namespace kova::agendado {

std::string ParaTerminal(const std::string& texto) {
  std::string r;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    // A CR followed by LF is dropped, because the LF is copied on the next pass; a CR at the end
    // or before any other character becomes LF. Example: "a\r\nb\rc" gives "a\nb\nc".
    if (texto[i] != '\r') {
      r += texto[i];
    } else if (i + 1 >= texto.size() || texto[i + 1] != '\n') {
      r += '\n';
    }
  }
  return r;
}

void Escreve(std::FILE* f, platform::Prioridade p, const std::string& texto) {
  // The descriptor number lets ComPrioridade tell whether that stream is the journal.
  const int descritor = f == stderr ? 2 : 1;
  std::size_t inicio = 0;
  // When find returns npos, substr takes the rest of the text and the loop then stops, so "a\nb"
  // prints two lines and "a\n" prints "a" and an empty line.
  for (std::size_t fim = 0; fim != std::string::npos; inicio = fim + 1) {
    fim = texto.find('\n', inicio);
    std::fprintf(f, "%s\n", platform::ComPrioridade(descritor, p, texto.substr(inicio, fim - inicio)).c_str());
  }
  std::fflush(f);
}

namespace {

bool ComecaCom(const std::string& texto, const std::string& inicio) {
  // A case-insensitive prefix test; a text shorter than the prefix never matches, since its whole
  // text is compared against the longer prefix.
  return platform::Minusculas(texto.substr(0, inicio.size())) == platform::Minusculas(inicio);
}

}  // namespace

platform::Prioridade PrioridadeDaLinha(const std::string& linha) {
  static const std::string erros[] = {install::kArquivoNaoAtualizado, install::kArquivoNaoArmazenado,
                                      install::kFimComFalhas,         install::kFimSemArmazenar,
                                      install::kArmazenamentoFalhou,  install::kInstaladorNaoExecutado,
                                      install::kSemConexao,           "Ocorreram problemas"};
  static const std::string avisos[] = {
      "Atenção",           schedule::kEmUso,       "O comando de falha ",          install::kProxiExposto,
      install::kSemResumo, install::kNomeInvalido, install::kArmazenamentoPendente};
  // Errors are tried before warnings, so a line whose opening matches both is an error.
  for (const auto& e : erros)
    if (ComecaCom(linha, e)) return platform::Prioridade::Erro;
  for (const auto& a : avisos)
    if (ComecaCom(linha, a)) return platform::Prioridade::Aviso;
  return platform::Prioridade::Informacao;
}

platform::Resposta UiTerminal::caixaMensagem(const platform::Mensagem& m) {
  // Only an error icon sets erro; nothing here clears it.
  if (m.icone == platform::Icone::Erro) erro = true;
  const bool aviso = m.icone == platform::Icone::Aviso;
  registra(m.texto, m.icone == platform::Icone::Erro ? platform::Prioridade::Erro
                    : aviso                          ? platform::Prioridade::Aviso
                                                     : PrioridadeDaLinha(m.texto));
  return m.padrao;
}

void UiTerminal::registra(const std::string& linha, platform::Prioridade p) {
  historico.push_back(linha);
  // historico keeps the text as given, with its CRs; only the copy on standard output has its line
  // breaks converted.
  Escreve(stdout, p, ParaTerminal(linha));
}

void ConectaTratador(errors::TratadorAplicacao& tratador, UiTerminal& ui) {
  // The handler's text goes once, whole, to standard error, and then line by line through
  // registra, so it also reaches standard output and the history at error priority.
  tratador.conecta([&ui](const platform::Mensagem& m) {
    const std::string texto = ParaTerminal(m.texto);
    Escreve(stderr, platform::Prioridade::Erro, texto);
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = texto.find('\n', inicio)) != std::string::npos; inicio = fim + 1)
      ui.registra(texto.substr(inicio, fim - inicio), platform::Prioridade::Erro);
    // The remainder after the last LF is always added, so a text ending in LF adds an empty
    // history line.
    ui.registra(texto.substr(inicio), platform::Prioridade::Erro);
  });
}

bool RecusadoComoAdministrador() {
  const auto recusa = config::RecusaComoAdministrador(platform::AmbienteSistema());
  if (recusa) Escreve(stderr, platform::Prioridade::Erro, *recusa);
  return recusa.has_value();
}

namespace {

// KOVA_TESTE_PAUSA (see RodaAgendado); empty without it.
std::function<void(const std::string&)> PausaDeTeste() {
  const char* v = std::getenv("KOVA_TESTE_PAUSA");
  const std::string pausa = v ? v : "";
  const auto dois = pausa.find(':');
  // Without a colon the function is empty, so RodaAgendado's `if (pausa)` skips the hook.
  if (dois == std::string::npos) return {};
  return [passo = pausa.substr(0, dois), marca = pausa.substr(dois + 1)](const std::string& nome) {
    if (passo != nome) return;
    if (std::FILE* f = std::fopen(marca.c_str(), "w")) std::fclose(f);
    // The process stays here until it is killed; the marker file tells the test that the step was
    // reached.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  };
}

}  // namespace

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
    // The hook must be in the context before Tdm is built, so that steps of the store's creation
    // can pause too.
    contexto.aoPasso = pausa;
    store::Tdm banco(std::move(contexto));
    install::Atualizador atualizador(estado, ui, servicos, banco, relogio, kVersaoProjeto);
    atualizador.defineArmazenamento(store::SalvaArquivosNoBanco);
    atualizador.definePacote(config::DisposicaoDoSistema().pacote);
    if (pausa) atualizador.defineAoPasso([pausa](const char* nome) { pausa(nome); });
    atualizador.defineParada(ui.parada);
    estado.EmUso = true;
    r.ok = atualizador.VerificaAtualizacoes(true);
    r.falhas = atualizador.Falhas();
  } catch (...) {
    errors::TrataExcecaoAtual(tratador);
    r.ok = false;
  }
  return r;
}

bool ExecutaERegistra(UiTerminal& ui, errors::TratadorAplicacao& tratador, const config::Local& local,
                      const platform::Relogio& relogio) {
  // Success needs no new handler errors and no error box during this run, so both are measured
  // from here.
  const int errosAntes = tratador.alcancado();
  const bool erroAntes = ui.erro;
  ui.erro = false;
  install::RegistroExecucao registro;
  registro.inicio = relogio.agora();
  ResultadoAgendado r = RodaAgendado(ui, tratador, local, relogio);
  registro.fim = relogio.agora();
  registro.sucesso = r.ok && !ui.erro && tratador.alcancado() == errosAntes;
  registro.falhas = std::move(r.falhas);
  // Earlier error boxes are restored, so ExecutaAgendado still sees them when choosing the exit
  // code.
  ui.erro = ui.erro || erroAntes;
  try {
    install::ConcluiExecucao(local.pastaPrograma, registro, config::CarregaRenovador(config::AmbienteDe(local)), ui,
                             [&ui] { ui.processMessages(); });
  } catch (const std::exception& e) {
    // A failure to record the run is only logged; the returned success is not changed by it.
    ui.registra(e.what(), platform::Prioridade::Erro);
  }
  return registro.sucesso;
}

bool GravaHistorico(const UiTerminal& ui, const config::Local& local, const platform::Relogio& relogio) {
  try {
    const std::string pasta = config::PastaConfiguracao("KOVA.INI", local);
    const auto arquivo = schedule::SalvaHistorico(ui.historico, pasta, relogio.agora());
    // Old history files are removed only when a new one was written.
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

int ExecutaAgendado(const char* titulo) {
  platform::GaranteLocaleUtf8();
  UiTerminal ui;
  errors::TratadorAplicacao tratador(titulo);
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
  // A history that cannot be written makes the exit code 1 even after a good run.
  if (!GravaHistorico(ui, local, relogio)) ok = false;
  const bool semErro = !ui.erro && tratador.alcancado() == 0;
  // Exit code 2 only when the lock was held elsewhere and no error arose; a refused lock with
  // errors gives 1.
  if (!executou && semErro) return 2;
  return ok && semErro ? 0 : 1;
}

}  // namespace kova::agendado

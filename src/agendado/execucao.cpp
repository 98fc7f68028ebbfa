#include "agendado/execucao.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "config/renovador.h"
#include "install/atualizador.h"
#include "install/servicos_reais.h"
#include "platform/locale.h"
#include "schedule/agendador.h"
#include "schedule/log_download.h"
#include "store/base_dados.h"
#include "store/salva_arquivos.h"
#include "transfer/servidores.h"
#include "versao.h"

namespace kova::agendado {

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

void UiTerminal::adicionaHistorico(const std::string& linha) {
  historico.push_back(linha);
  std::printf("%s\n", ParaTerminal(linha).c_str());
  std::fflush(stdout);
}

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

namespace {

// KOVA_TESTE_PAUSA (see RodaAgendado); empty without it.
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

}  // namespace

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
    if (pausa) atualizador.defineAoPasso([pausa](const char* nome) { pausa(nome); });
    estado.EmUso = true;
    return atualizador.VerificaAtualizacoes(true);
  } catch (...) {
    errors::TrataExcecaoAtual(tratador);
    return false;
  }
}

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

}  // namespace kova::agendado

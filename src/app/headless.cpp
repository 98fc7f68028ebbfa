#include "app/headless.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/aplicacao.h"
#include "config/pasta_configuracao.h"
#include "config/renovador.h"
#include "errors/app_exception.h"
#include "install/atualizador.h"
#include "install/servicos_reais.h"
#include "platform/locale.h"
#include "platform/relogio.h"
#include "schedule/log_download.h"
#include "store/base_dados.h"
#include "store/salva_arquivos.h"
#include "transfer/servidores.h"
#include "versao.h"

namespace kova::app {

namespace {

const char* const kAjuda =
    "Uso: renovador [opção]\n"
    "\n"
    "  --agendado   verifica as atualizações sem janela, como uma execução agendada:\n"
    "               baixa e instala o que mudou, escreve o histórico na saída padrão\n"
    "               e na pasta DownloadLog; termina com 0 sem erros e 1 com erros\n"
    "  --version    mostra a versão do atualizador\n"
    "  --help       mostra esta ajuda\n"
    "\n"
    "Sem opção, abre a janela do atualizador.\n";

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
  void processMessages() override {}
  void cursorOcupado(bool) override {}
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

int ExecutaAgendado() {
  platform::GaranteLocaleUtf8();
  UiTerminal ui;
  errors::TratadorAplicacao tratador(kTituloAplicacao);
  ConectaTratador(tratador, ui);
  platform::RelogioSistema relogio;
  bool ok = false;
  config::Local local = config::LocalDoSistema();
  local.instalaTratador = [&tratador] { tratador.instala(errors::Tratamento::AppException); };
  try {
    const config::Renovador renovador = config::CarregaRenovador(config::AmbienteDe(local));
    install::EstadoAtualizador estado;
    install::CarregaEstado(estado, local, renovador);
    install::OpcoesServicos opcoes;
    opcoes.transferencia = transfer::OpcoesDe(renovador);
    opcoes.comandoWine = renovador.TRANSFERENCIA.ComandoWine;
    install::ServicosReais servicos(ui, tratador, renovador, opcoes);
    store::Tdm banco(store::ContextoDoSistema(local, renovador, ui, ""));
    install::Atualizador atualizador(estado, ui, servicos, banco, relogio, kVersaoProjeto);
    atualizador.defineArmazenamento(store::SalvaArquivosNoBanco);
    estado.EmUso = true;
    ok = atualizador.VerificaAtualizacoes(true);
    estado.EmUso = false;
  } catch (...) {
    errors::TrataExcecaoAtual(tratador);
  }
  try {
    const auto arquivo =
        schedule::SalvaHistorico(ui.historico, config::PastaConfiguracao("KOVA.INI", local), relogio.agora());
    if (!arquivo.empty()) std::fprintf(stderr, "Histórico gravado em %s\n", arquivo.string().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    ok = false;
  }
  return ok && !ui.erro && tratador.alcancado() == 0 ? 0 : 1;
}

}  // namespace

std::optional<int> ExecutaSemJanela(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string opcao = argv[1];
  if (opcao == "--version") {
    std::printf("%s\n", kVersaoProjeto);
    return 0;
  }
  if (opcao == "--help") {
    std::fputs(kAjuda, stdout);
    return 0;
  }
  if (opcao == "--agendado") return ExecutaAgendado();
  return std::nullopt;
}

}  // namespace kova::app

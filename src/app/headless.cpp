#include "app/headless.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/pasta_configuracao.h"
#include "config/renovador.h"
#include "errors/tratador.h"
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

// Errors that the transfers hand to the application handler: a history line, and the run counts as failed.
class TratadorTerminal : public errors::TratadorExcecao {
 public:
  explicit TratadorTerminal(UiTerminal& ui) : ui_(ui) {}
  void AppException(const std::exception& e) override {
    ui_.erro = true;
    if (*e.what()) ui_.adicionaHistorico(e.what());
  }

 private:
  UiTerminal& ui_;
};

int ExecutaAgendado() {
  platform::GaranteLocaleUtf8();
  UiTerminal ui;
  TratadorTerminal tratador(ui);
  platform::RelogioSistema relogio;
  bool ok = false;
  const config::Local local = config::LocalDoSistema();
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
  } catch (const std::exception& e) {
    tratador.AppException(e);
  }
  try {
    const auto arquivo =
        schedule::SalvaHistorico(ui.historico, config::PastaConfiguracao("KOVA.INI", local), relogio.agora());
    if (!arquivo.empty()) std::fprintf(stderr, "Histórico gravado em %s\n", arquivo.string().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    ok = false;
  }
  return ok && !ui.erro ? 0 : 1;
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

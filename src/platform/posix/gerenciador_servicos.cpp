/*
 * Installs and removes a service's unit through the service manager command. The unit file, or a
 * drop-in when complemento_ is set, is written or deleted. The manager is then run for
 * daemon-reload, enable, stop or disable. A failing command raises an error that carries its
 * output.
 */
#include "platform/gerenciador_servicos.h"

#include "errors/erro.h"
#include "platform/arquivo_inteiro.h"
#include "platform/processo.h"

namespace kova::platform {

namespace fs = std::filesystem;

fs::path GerenciadorServicos::ArquivoUnidade(const std::string& servico) const {
  // With complemento_ the file is the drop-in "<service>.service.d/kova-renovador.conf"; otherwise
  // it is the whole "<service>.service".
  if (complemento_) return pastaUnidades_ / (servico + ".service.d") / "kova-renovador.conf";
  return pastaUnidades_ / (servico + ".service");
}

bool GerenciadorServicos::Instalado(const std::string& servico) const {
  std::error_code ec;
  return fs::exists(ArquivoUnidade(servico), ec);
}

void GerenciadorServicos::Executa(const std::vector<std::string>& argumentos) const {
  std::vector<std::string> argv{comando_};
  argv.insert(argv.end(), argumentos.begin(), argumentos.end());
  std::string linha = comando_;
  for (const auto& a : argumentos) linha += " " + a;
  const Resultado r = ExecutaCapturando(argv);
  if (!r.iniciado) throw errors::Erro("O gerenciador de serviços \"" + comando_ + "\" não pôde ser executado.");
  // A command that could not start is told apart from one that exited abnormally or with a
  // non-zero code; the latter's message quotes the full command line and its captured output.
  if (!r.termino.normal || r.termino.codigo != 0) throw errors::Erro("O comando \"" + linha + "\" falhou:\n" + r.saida);
}

void GerenciadorServicos::Instala(const std::string& servico, const std::string& textoUnidade) const {
  GravaArquivoInteiro(ArquivoUnidade(servico), textoUnidade, 0644);
  try {
    Executa({"daemon-reload"});
    Executa({"enable", servico + ".service"});
  } catch (const std::exception&) {
    // Nothing stays half installed.
    try {
      ApagaUnidade(servico);
      // The reload makes the manager forget the removed unit. Errors in this cleanup are swallowed
      // so that the original failure is the one rethrown.
      Executa({"daemon-reload"});
    } catch (const std::exception&) {
    }
    throw;
  }
}

void GerenciadorServicos::Desinstala(const std::string& servico) const {
  if (!Instalado(servico))
    throw errors::Erro("O serviço \"" + servico + "\" não está instalado em \"" + pastaUnidades_.string() + "\".");
  // A running service is stopped first: removing its unit would leave it
  // running. One that will not stop is removed all the same.
  try {
    Executa({"stop", servico + ".service"});
  } catch (const std::exception&) {
  }
  // Unlike stop, a failing disable aborts before the unit file is deleted.
  Executa({"disable", servico + ".service"});
  ApagaUnidade(servico);
  Executa({"daemon-reload"});
}

// No description is kept on this platform; both arguments are ignored.
void GerenciadorServicos::DefineDescricao(const std::string&, const std::string&) const {}

void GerenciadorServicos::ApagaUnidade(const std::string& servico) const {
  const fs::path arquivo = ArquivoUnidade(servico);
  ApagaArquivoSeExiste(arquivo);
  std::error_code ec;
  if (complemento_) fs::remove(arquivo.parent_path(), ec);  // only when empty: the admin's drop-ins stay
}

}  // namespace kova::platform

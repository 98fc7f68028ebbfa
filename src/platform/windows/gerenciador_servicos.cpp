#include "platform/gerenciador_servicos.h"

#include "errors/erro.h"

// Windows services go through the service control manager, which this build
// does not drive yet: no service is reported installed and installing fails.
namespace kova::platform {

namespace {
const char* const kIndisponivel = "O serviço ainda não está disponível nesta versão para Windows.";
}

std::filesystem::path GerenciadorServicos::ArquivoUnidade(const std::string& servico) const {
  return pastaUnidades_ / servico;
}

bool GerenciadorServicos::Instalado(const std::string&) const { return false; }

void GerenciadorServicos::Executa(const std::vector<std::string>&) const { throw errors::Erro(kIndisponivel); }

void GerenciadorServicos::Instala(const std::string&, const std::string&) const { throw errors::Erro(kIndisponivel); }

void GerenciadorServicos::Desinstala(const std::string&) const { throw errors::Erro(kIndisponivel); }

void GerenciadorServicos::ApagaUnidade(const std::string&) const {}

}  // namespace kova::platform

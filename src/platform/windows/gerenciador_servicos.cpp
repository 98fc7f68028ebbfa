#include "platform/gerenciador_servicos.h"

#include "errors/erro.h"
#include "platform/windows/registro.h"

// A Windows service is installed when its key is under the services key; the
// service program installs and removes itself, which this build does not do
// yet: installing fails.
namespace kova::platform {

namespace {
const char* const kIndisponivel = "O serviço ainda não está disponível nesta versão para Windows.";
}

std::filesystem::path GerenciadorServicos::ArquivoUnidade(const std::string& servico) const {
  return pastaUnidades_ / servico;
}

bool GerenciadorServicos::Instalado(const std::string& servico) const {
  return windows::ChaveExiste("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\services\\" + servico);
}

void GerenciadorServicos::Executa(const std::vector<std::string>&) const { throw errors::Erro(kIndisponivel); }

void GerenciadorServicos::Instala(const std::string&, const std::string&) const { throw errors::Erro(kIndisponivel); }

void GerenciadorServicos::Desinstala(const std::string&) const { throw errors::Erro(kIndisponivel); }

void GerenciadorServicos::ApagaUnidade(const std::string&) const {}

}  // namespace kova::platform

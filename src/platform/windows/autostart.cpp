#include "platform/autostart.h"

#include "errors/erro.h"

// Start at logon on Windows goes through the registry's Run key, which this
// build does not write yet: nothing is reported installed and installing fails.
namespace kova::platform {

namespace {
const char* const kIndisponivel = "O início automático ainda não está disponível nesta versão para Windows.";
}

PastasAutostart PastasAutostartDe(const Ambiente&) { return {}; }

std::string TextoEntradaAutostart(const std::string& nome, const std::filesystem::path&) { return nome; }

bool EntradaAutostartExiste(const std::filesystem::path&, const std::string&) { return false; }

void GravaEntradaAutostart(const std::filesystem::path&, const std::string&, const std::filesystem::path&) {
  throw errors::Erro(kIndisponivel);
}

void ApagaEntradaAutostart(const std::filesystem::path&, const std::string&) {}

}  // namespace kova::platform

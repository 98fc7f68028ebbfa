#include "platform/ipc.h"

#include <thread>

#include "errors/erro.h"

// Window messages between the suite's programs need windows of their own,
// which this build does not create yet. It fails closed: a window that cannot
// be looked up raises an error instead of counting as absent, so that nothing
// that needs the server program's answer (the users connected to it) goes
// ahead without one.
namespace kova::platform {

namespace {
const char* const kIndisponivel =
    "Não foi possível consultar os programas do sistema: mensagens entre janelas ainda não estão disponíveis "
    "nesta versão para Windows.";
}

std::filesystem::path PastaEndpoints() { throw errors::Erro(kIndisponivel); }

Endpoint::Endpoint(std::string classe, Tratador tratador, TratadorErro aoErro)
    : classe_(std::move(classe)), tratador_(std::move(tratador)), aoErro_(std::move(aoErro)) {
  throw errors::Erro(kIndisponivel);
}

Endpoint::~Endpoint() = default;

void Endpoint::Atende() {}

void Endpoint::AtendeConexao(int) {}

void AtendeMensagens(std::chrono::milliseconds limite) { std::this_thread::sleep_for(limite); }

JanelaProcurada ProcuraJanela(const std::string&) { throw errors::Erro(kIndisponivel); }

std::optional<Janela> FindWindow(const std::string& classe) { return ProcuraJanela(classe).viva; }

std::optional<std::int64_t> SendMessage(Janela, const MensagemJanela&, std::chrono::milliseconds) {
  return std::nullopt;
}

bool SetForegroundWindow(Janela, Janela) { return false; }

}  // namespace kova::platform

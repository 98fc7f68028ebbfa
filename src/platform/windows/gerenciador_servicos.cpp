#include "platform/gerenciador_servicos.h"

#include <chrono>
#include <thread>

#include "errors/erro.h"
#include "platform/windows/registro.h"
#include "platform/windows/sistema.h"

// Windows: the service control manager. A service is installed when its key is
// under the services key; the service program registers itself ("/INSTALL",
// the unit's text being its command line) and removes itself ("/UNINSTALL").
namespace kova::platform {

using windows::Largo;
using windows::TextoErro;

namespace {

const char* const kChaveServicos = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\services\\";

class ServiceHandle {
 public:
  explicit ServiceHandle(SC_HANDLE h) : h_(h) {}
  ~ServiceHandle() {
    if (h_) ::CloseServiceHandle(h_);
  }
  ServiceHandle(ServiceHandle&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  SC_HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  SC_HANDLE h_;
};

[[noreturn]] void Falha(const std::string& oque, const std::string& servico) {
  throw errors::Erro(oque + " \"" + servico + "\": " + TextoErro(::GetLastError()));
}

ServiceHandle Gerenciador(DWORD acesso) {
  SC_HANDLE scm = ::OpenSCManagerW(nullptr, nullptr, acesso);
  if (!scm) throw errors::Erro("Gerenciador de serviços inacessível: " + TextoErro(::GetLastError()));
  return ServiceHandle(scm);
}

// Asks a running service to stop and waits a while for it; a service that does
// not stop in time is removed anyway (Windows deletes it once it ends).
void Para(SC_HANDLE s) {
  SERVICE_STATUS st{};
  if (!::ControlService(s, SERVICE_CONTROL_STOP, &st)) return;
  for (int i = 0; i < 300 && st.dwCurrentState != SERVICE_STOPPED; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!::QueryServiceStatus(s, &st)) return;
  }
}

}  // namespace

std::filesystem::path GerenciadorServicos::ArquivoUnidade(const std::string& servico) const {
  return pastaUnidades_ / servico;
}

bool GerenciadorServicos::Instalado(const std::string& servico) const {
  return windows::ChaveExiste(kChaveServicos + servico);
}

void GerenciadorServicos::Executa(const std::vector<std::string>&) const {}

void GerenciadorServicos::Instala(const std::string& servico, const std::string& textoUnidade) const {
  const ServiceHandle scm = Gerenciador(SC_MANAGER_CREATE_SERVICE);
  const std::wstring nome = Largo(servico), linha = Largo(textoUnidade);
  const ServiceHandle s(::CreateServiceW(scm.get(), nome.c_str(), nome.c_str(), SERVICE_ALL_ACCESS,
                                         SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                         linha.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
  if (!s) Falha("O serviço não pôde ser criado:", servico);
  // Started with the system: some managers leave the start type to this value.
  windows::GravaDword(kChaveServicos + servico, "Start", 2);
}

void GerenciadorServicos::Desinstala(const std::string& servico) const {
  const ServiceHandle scm = Gerenciador(SC_MANAGER_CONNECT);
  const ServiceHandle s(
      ::OpenServiceW(scm.get(), Largo(servico).c_str(), DELETE | SERVICE_STOP | SERVICE_QUERY_STATUS));
  if (!s) Falha("O serviço não pôde ser aberto:", servico);
  Para(s.get());
  if (!::DeleteService(s.get()) && ::GetLastError() != ERROR_SERVICE_MARKED_FOR_DELETE)
    Falha("O serviço não pôde ser removido:", servico);
}

void GerenciadorServicos::DefineDescricao(const std::string& servico, const std::string& descricao) const {
  windows::GravaValor(kChaveServicos + servico, "Description", descricao);
}

void GerenciadorServicos::ApagaUnidade(const std::string& servico) const {
  windows::ApagaChave(kChaveServicos + servico);
}

}  // namespace kova::platform

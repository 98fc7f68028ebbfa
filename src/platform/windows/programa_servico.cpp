/*
 * Runs a body as a Windows service, with one process-wide Estado shared by the dispatcher's
 * callbacks. ExecutaComoServicoDoSistema stores the name, stop bound and body, then blocks in the
 * dispatcher, which calls Principal. Principal registers Controle, reports running and runs the
 * body with a PedidoParada. A stop or shutdown raises that request and starts a watcher that keeps
 * reporting stop pending until the body ends or the bound passes. Every status report goes through
 * Informa under the mutex, and terminado keeps SERVICE_STOPPED the last one sent.
 */
#include "platform/programa_servico.h"

#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <thread>

#include "platform/windows/sistema.h"

namespace kova::platform {

using windows::Largo;

namespace {

// The dispatcher calls back without context: one service per process.
struct Estado {
  std::mutex guarda;
  std::wstring nome;
  std::chrono::milliseconds limite{0};
  const std::function<int(PedidoParada&)>* corpo = nullptr;
  SERVICE_STATUS_HANDLE handle = nullptr;
  SERVICE_STATUS status{};
  PedidoParada* parada = nullptr;
  bool terminado = false;
  int codigo = 0;
};

Estado& Servico() {
  static Estado e;
  return e;
}

// With the lock held.
void Informa(Estado& e, DWORD estado, DWORD espera = 0) {
  if (e.terminado || !e.handle) return;
  e.status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  e.status.dwCurrentState = estado;
  e.status.dwControlsAccepted = estado == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  e.status.dwWaitHint = espera;
  // Each pending report advances the checkpoint (1, 2, 3, ...), and running or stopped puts it
  // back to 0.
  e.status.dwCheckPoint = estado == SERVICE_RUNNING || estado == SERVICE_STOPPED ? 0 : e.status.dwCheckPoint + 1;
  if (estado == SERVICE_STOPPED) {
    // A nonzero code is reported as a service-specific error: a codigo of 3 gives
    // ERROR_SERVICE_SPECIFIC_ERROR with 3 as the specific code.
    e.status.dwWin32ExitCode = e.codigo == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
    e.status.dwServiceSpecificExitCode = static_cast<DWORD>(e.codigo);
    e.terminado = true;
  }
  ::SetServiceStatus(e.handle, &e.status);
}

// The stop's bound: the manager hears that the stop goes on until the body
// ends; past the bound the process ends, and the next run repairs what the
// run in hand left.
void VigiaParada(Estado& e) {
  const auto fim = std::chrono::steady_clock::now() + e.limite;
  const DWORD passo = 5000;
  while (std::chrono::steady_clock::now() < fim) {
    {
      const std::lock_guard l(e.guarda);
      if (e.terminado) return;
      // The hint is twice the step (10 s), so the next report comes before the manager's wait runs
      // out.
      Informa(e, SERVICE_STOP_PENDING, passo * 2);
    }
    ::Sleep(passo);
  }
  const std::lock_guard l(e.guarda);
  if (e.terminado) return;
  // The body overran the bound: exit code 1 is reported as stopped, and the process ends without
  // waiting for the body.
  e.codigo = 1;
  Informa(e, SERVICE_STOPPED);
  ::ExitProcess(1);
}

DWORD WINAPI Controle(DWORD controle, DWORD, LPVOID, LPVOID) {
  Estado& e = Servico();
  if (controle == SERVICE_CONTROL_INTERROGATE) return NO_ERROR;
  if (controle != SERVICE_CONTROL_STOP && controle != SERVICE_CONTROL_SHUTDOWN) return ERROR_CALL_NOT_IMPLEMENTED;
  const std::lock_guard l(e.guarda);
  // Only the first stop while running acts. Repeated controls, or those before parada is set, just
  // return success.
  if (e.status.dwCurrentState != SERVICE_RUNNING || !e.parada) return NO_ERROR;
  Informa(e, SERVICE_STOP_PENDING, 10000);
  e.parada->Pede();
  std::thread([&e] { VigiaParada(e); }).detach();
  return NO_ERROR;
}

// The service key's "Environment" (KEY=value strings), which Windows' manager
// hands the service and Wine's does not: applied again, it changes nothing.
void AplicaAmbienteDaChave(const std::wstring& nome) {
  const std::wstring chave = L"SYSTEM\\CurrentControlSet\\Services\\" + nome;
  DWORD tam = 0;
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, chave.c_str(), L"Environment", RRF_RT_REG_MULTI_SZ, nullptr, nullptr, &tam) !=
      ERROR_SUCCESS)
    return;
  // The byte size becomes a wchar_t count plus two spare nulls, so the walk below ends on an empty
  // string even if the stored value lacks its final terminator.
  std::wstring valores(tam / sizeof(wchar_t) + 2, L'\0');
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, chave.c_str(), L"Environment", RRF_RT_REG_MULTI_SZ, nullptr, valores.data(),
                     &tam) != ERROR_SUCCESS)
    return;
  for (const wchar_t* p = valores.c_str(); *p; p += std::wcslen(p) + 1) {
    const std::wstring v(p);
    // The search starts at index 1, so a name beginning with '=' keeps it. Strings without '=' are
    // skipped, and "A=b" sets A to b.
    const auto igual = v.find(L'=', 1);
    if (igual != std::wstring::npos) ::_wputenv_s(v.substr(0, igual).c_str(), v.substr(igual + 1).c_str());
  }
}

void WINAPI Principal(DWORD, LPWSTR*) {
  Estado& e = Servico();
  AplicaAmbienteDaChave(e.nome);
  PedidoParada parada;
  {
    const std::lock_guard l(e.guarda);
    e.handle = ::RegisterServiceCtrlHandlerExW(e.nome.c_str(), Controle, nullptr);
    if (!e.handle) return;
    // This points to a local variable. It is cleared under the lock before Principal returns, so
    // Controle never reaches it afterwards.
    e.parada = &parada;
    Informa(e, SERVICE_RUNNING);
  }
  int codigo = 1;
  try {
    codigo = (*e.corpo)(parada);
  } catch (...) {
    codigo = 1;
  }
  const std::lock_guard l(e.guarda);
  e.parada = nullptr;
  // The watcher already reported stopped, so the body's code is dropped.
  if (e.terminado) return;
  e.codigo = codigo;
  Informa(e, SERVICE_STOPPED);
}

}  // namespace

bool ExecutaComoServicoDoSistema(const std::string& nome, std::chrono::milliseconds limiteParada,
                                 const std::function<int(PedidoParada&)>& corpo, int& codigo) {
  Estado& e = Servico();
  e.nome = Largo(nome);
  e.limite = limiteParada;
  e.corpo = &corpo;
  SERVICE_TABLE_ENTRYW tabela[] = {{e.nome.data(), Principal}, {nullptr, nullptr}};
  // The call fails, giving false, when the process was not started by the service manager.
  if (!::StartServiceCtrlDispatcherW(tabela)) return false;
  codigo = e.codigo;
  return true;
}

}  // namespace kova::platform

#include "platform/processo.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "platform/windows/sistema.h"

// Windows: CreateProcessW with a command line quoted by the rules the child's
// runtime reads it with. A started child's handle is kept by its process id
// until the Processo goes, so that its exit code survives its end.
namespace kova::platform {

using windows::Handle;
using windows::Largo;

namespace {

std::mutex guarda;
std::map<pid_t, HANDLE>& Filhos() {
  static std::map<pid_t, HANDLE> m;
  return m;
}

HANDLE HandleDe(pid_t pid) {
  const std::lock_guard l(guarda);
  const auto it = Filhos().find(pid);
  return it == Filhos().end() ? nullptr : it->second;
}

void Esquece(pid_t pid) {
  const std::lock_guard l(guarda);
  const auto it = Filhos().find(pid);
  if (it == Filhos().end()) return;
  ::CloseHandle(it->second);
  Filhos().erase(it);
}

std::optional<Termino> Fim(pid_t pid, DWORD espera) {
  HANDLE h = HandleDe(pid);
  if (!h || ::WaitForSingleObject(h, espera) != WAIT_OBJECT_0) return std::nullopt;
  DWORD codigo = 0;
  ::GetExitCodeProcess(h, &codigo);
  Esquece(pid);
  return Termino{true, static_cast<int>(codigo)};
}

// Starts the program; `saida` (inheritable) becomes its stdout and stderr, and
// is then the only handle it inherits. With `mostra` (a SW_ value) it gets a
// console of its own and its window is shown so.
pid_t Dispara(const std::vector<std::string>& argv, const std::string& pasta, HANDLE saida,
              std::optional<WORD> mostra = std::nullopt) {
  if (argv.empty() || argv[0].empty()) return -1;
  const std::string programa = ProcuraPrograma(argv[0]);
  if (programa.empty()) return -1;
  std::vector<std::string> args = argv;
  args[0] = programa;
  std::wstring linha = Largo(MontaLinhaComando(args));
  const std::wstring wprograma = Largo(programa), wpasta = Largo(pasta);

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  std::vector<unsigned char> lista;
  HANDLE herdados[1] = {saida};
  if (saida) {
    SIZE_T tam = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &tam);
    lista.resize(tam);
    si.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(lista.data());
    if (!::InitializeProcThreadAttributeList(si.lpAttributeList, 1, 0, &tam) ||
        !::UpdateProcThreadAttribute(si.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, herdados,
                                     sizeof herdados, nullptr, nullptr))
      return -1;
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.StartupInfo.hStdOutput = saida;
    si.StartupInfo.hStdError = saida;
    flags |= EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW;
  }
  if (mostra) {
    flags |= CREATE_NEW_CONSOLE;
    si.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
    si.StartupInfo.wShowWindow = *mostra;
  }
  PROCESS_INFORMATION pi{};
  const BOOL ok = ::CreateProcessW(wprograma.c_str(), linha.data(), nullptr, nullptr, saida ? TRUE : FALSE, flags,
                                   nullptr, pasta.empty() ? nullptr : wpasta.c_str(), &si.StartupInfo, &pi);
  if (si.lpAttributeList) ::DeleteProcThreadAttributeList(si.lpAttributeList);
  if (!ok) return -1;
  ::CloseHandle(pi.hThread);
  const std::lock_guard l(guarda);
  Filhos()[static_cast<pid_t>(pi.dwProcessId)] = pi.hProcess;
  return static_cast<pid_t>(pi.dwProcessId);
}

void Pausa() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

bool ArquivoExecutavel(const std::wstring& p) {
  const DWORD a = ::GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// A name with a folder is taken as it is; a bare one is searched where the
// system searches (the program's folder, the system folders, PATH), ".exe"
// added when it has no extension.
std::string ProcuraPrograma(const std::string& nome) {
  if (nome.empty()) return "";
  const std::wstring w = Largo(nome);
  if (nome.find_first_of("/\\:") != std::string::npos) return ArquivoExecutavel(w) ? nome : "";
  wchar_t achado[MAX_PATH * 4];
  const DWORD n = ::SearchPathW(nullptr, w.c_str(), L".exe", MAX_PATH * 4, achado, nullptr);
  if (n == 0 || n >= MAX_PATH * 4 || !ArquivoExecutavel(std::wstring(achado, n))) return "";
  return windows::Estreito(std::wstring_view(achado, n));
}

Processo::~Processo() {
  if (pid_ > 0) Esquece(pid_);  // nothing to reap on Windows
}

Termino Processo::Espera(const std::function<void()>& bomba) {
  if (pid_ <= 0) return {};
  std::optional<Termino> t;
  while (!(t = Fim(pid_, bomba ? 0 : INFINITE))) {
    if (!HandleDe(pid_)) break;
    bomba();
    Pausa();
  }
  pid_ = -1;
  return t.value_or(Termino{});
}

std::optional<Termino> Processo::Terminou() {
  if (pid_ <= 0) return std::nullopt;
  auto t = Fim(pid_, 0);
  if (t) pid_ = -1;
  return t;
}

Processo IniciaProcesso(const std::vector<std::string>& argv, const std::string& pasta) {
  return Processo(Dispara(argv, pasta, nullptr));
}

Processo IniciaPrograma(const std::vector<std::string>& argv, const std::string& pasta, ModoJanela janela,
                        bool oculto) {
  const WORD mostra = oculto                             ? SW_HIDE
                      : janela == ModoJanela::Minimizada ? SW_SHOWMINIMIZED
                      : janela == ModoJanela::Maximizada ? SW_SHOWMAXIMIZED
                                                         : SW_SHOWNORMAL;
  return Processo(Dispara(argv, pasta, nullptr, mostra));
}

Resultado ExecutaCapturando(const std::vector<std::string>& argv, const std::string& pasta,
                            const std::function<void()>& bomba, const std::function<void(std::string_view)>& recebe) {
  Resultado r;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE le = nullptr, escreve = nullptr;
  if (!::CreatePipe(&le, &escreve, &sa, 1 << 16)) return r;
  Handle leitura(le), escrita(escreve);
  ::SetHandleInformation(le, HANDLE_FLAG_INHERIT, 0);
  Processo proc(Dispara(argv, pasta, escrita.get()));
  escrita.Fecha();
  if (!proc.iniciado()) return r;
  r.iniciado = true;
  // Reads only what the pipe holds, so that it never blocks; once the child
  // has ended the rest is drained and a grandchild keeping the pipe open does
  // not hold us.
  char buf[4096];
  std::optional<Termino> fim;
  for (;;) {
    DWORD disponivel = 0;
    if (!::PeekNamedPipe(le, nullptr, 0, nullptr, &disponivel, nullptr)) break;  // every writer closed its end
    if (disponivel > 0) {
      DWORD lidos = 0;
      if (!::ReadFile(le, buf, std::min<DWORD>(disponivel, sizeof buf), &lidos, nullptr)) break;
      r.saida.append(buf, lidos);
      if (recebe) recebe(std::string_view(buf, lidos));
      continue;
    }
    if (fim) break;
    if (bomba) bomba();
    fim = proc.Terminou();
    if (!fim) Pausa();
  }
  r.termino = fim ? *fim : proc.Espera(bomba);
  return r;
}

// Processes through a Toolhelp snapshot, with the full path of their program
// where we may ask; the arguments are the program's name alone.
std::vector<InfoProcesso> ListaProcessos() {
  std::vector<InfoProcesso> r;
  Handle foto(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!foto.valido()) return r;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL ok = ::Process32FirstW(foto.get(), &e); ok; ok = ::Process32NextW(foto.get(), &e)) {
    // A process this account cannot open (another user's, a service) still
    // counts, by its file name: a program running elsewhere is never missed.
    const std::string nome = windows::Estreito(e.szExeFile);
    std::string programa = nome;
    Handle p(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, e.th32ProcessID));
    wchar_t caminho[MAX_PATH * 4];
    DWORD n = MAX_PATH * 4;
    if (p.valido() && ::QueryFullProcessImageNameW(p.get(), 0, caminho, &n))
      programa = windows::Estreito(std::wstring_view(caminho, n));
    r.push_back({static_cast<pid_t>(e.th32ProcessID), programa, {nome}});
  }
  return r;
}

pid_t ProcessoAtual() { return static_cast<pid_t>(::GetCurrentProcessId()); }

bool MataProcesso(pid_t pid) {
  if (pid <= 0) return false;
  Handle p(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  if (!p.valido() || !::TerminateProcess(p.get(), 1)) return false;
  ::WaitForSingleObject(p.get(), 5000);
  return true;
}

}  // namespace kova::platform

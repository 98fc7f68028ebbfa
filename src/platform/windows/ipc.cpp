#include "platform/ipc.h"

#include <algorithm>
#include <vector>

#include "errors/erro.h"
#include "platform/windows/sistema.h"

// The port's names, not windows.h's A/W macros.
#undef FindWindow
#undef SendMessage

// Window messages with real windows: an endpoint is a hidden top-level window
// of the class the suite's programs look for, a message is a synchronous
// WM_COPYDATA. Sent messages are served while the thread waits in Windows'
// own calls (the pumps below, or SendMessageTimeout), so a reply sent back
// during a send arrives before the send returns. Windows keeps other desktops
// and sessions apart: their windows are not found at all.
namespace kova::platform {

using std::chrono::milliseconds;

namespace {

constexpr UINT kTrazParaFrente = static_cast<UINT>(TipoMensagem::TrazParaFrente);  // WM_APP + 1

HWND Hwnd(Janela j) { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(j)); }
Janela DeHwnd(HWND h) { return static_cast<Janela>(reinterpret_cast<std::intptr_t>(h)); }

// The endpoints of this process, for the errors their handlers left.
std::vector<Endpoint*>& Endpoints() {
  static std::vector<Endpoint*> e;
  return e;
}

// Messages handled by the windows of this thread, so that a wait knows that
// something came even when Windows delivered it inside PeekMessage.
thread_local unsigned long long atendidas = 0;

// Dispatches whatever waits for the thread (sent messages are served inside).
// A WM_QUIT taken from the queue is posted again for the program's own loop,
// and ends the dispatch: true then.
bool Bombeia(HWND janela) {
  MSG m;
  while (::PeekMessageW(&m, janela, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(m.wParam));
      return true;
    }
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  return false;
}

milliseconds::rep Limitado(milliseconds t) { return std::clamp<milliseconds::rep>(t.count(), 0, INFINITE - 1); }

}  // namespace

// The window procedure of every endpoint.
struct ProcedimentoJanela {
  static LRESULT CALLBACK Trata(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_NCCREATE) {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
      ::SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* e = reinterpret_cast<Endpoint*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!e || (msg != WM_COPYDATA && msg != kTrazParaFrente)) return ::DefWindowProcW(h, msg, w, l);
    MensagemJanela m;
    m.remetente = static_cast<Janela>(w);
    if (msg == WM_COPYDATA) {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
      if (!cds || cds->cbData > kMaximoDados || (cds->cbData > 0 && !cds->lpData)) return 0;
      m.dwData = cds->dwData;
      m.dados.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    } else {
      m.tipo = TipoMensagem::TrazParaFrente;
    }
    ++atendidas;
    // No exception may cross Windows' frames: it is kept and delivered once
    // the sender has its result (Atende, AtendeMensagens).
    try {
      return static_cast<LRESULT>(e->tratador_(m));
    } catch (const std::exception&) {
      if (!e->pendente_) e->pendente_ = std::current_exception();
    }
    return 0;
  }

  static void EntregaErro(Endpoint& e) {
    if (!e.pendente_) return;
    const auto erro = std::exchange(e.pendente_, nullptr);
    if (!e.aoErro_) std::rethrow_exception(erro);
    try {
      std::rethrow_exception(erro);
    } catch (const std::exception& x) {
      e.aoErro_(x);
    }
  }

  static void EntregaErros() {
    const auto endpoints = Endpoints();  // a handler of errors may close an endpoint
    for (auto* e : endpoints)
      if (std::find(Endpoints().begin(), Endpoints().end(), e) != Endpoints().end()) EntregaErro(*e);
  }
};

std::filesystem::path PastaEndpoints() { throw errors::Erro("As janelas do Windows não usam uma pasta de mensagens."); }

Endpoint::Endpoint(std::string classe, Tratador tratador, TratadorErro aoErro)
    : classe_(std::move(classe)), tratador_(std::move(tratador)), aoErro_(std::move(aoErro)) {
  const std::wstring nome = windows::Largo(classe_);
  const HINSTANCE instancia = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!::GetClassInfoExW(instancia, nome.c_str(), &wc)) {
    wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &ProcedimentoJanela::Trata;
    wc.hInstance = instancia;
    wc.lpszClassName = nome.c_str();
    if (!::RegisterClassExW(&wc))
      throw errors::Erro("Não foi possível registrar a classe de janela " + classe_ + ": " +
                         windows::TextoErro(::GetLastError()));
  }
  // Top-level (FindWindow does not see message-only windows), never shown.
  const HWND h = ::CreateWindowExW(WS_EX_TOOLWINDOW, nome.c_str(), nome.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   instancia, this);
  if (!h)
    throw errors::Erro("Não foi possível criar a janela " + classe_ + ": " + windows::TextoErro(::GetLastError()));
  handle_ = DeHwnd(h);
  Endpoints().push_back(this);
}

Endpoint::~Endpoint() {
  std::erase(Endpoints(), this);
  if (handle_) ::DestroyWindow(Hwnd(handle_));
}

void Endpoint::Atende() {
  Bombeia(Hwnd(handle_));
  ProcedimentoJanela::EntregaErro(*this);
}

void Endpoint::AtendeConexao(int) {}

void AtendeMensagens(milliseconds limite) {
  const auto prazo = std::chrono::steady_clock::now() + limite;
  const auto antes = atendidas;
  for (;;) {
    // The program is ending: nothing more to wait for.
    const bool saida = Bombeia(nullptr);
    ProcedimentoJanela::EntregaErros();
    const auto resta = std::chrono::duration_cast<milliseconds>(prazo - std::chrono::steady_clock::now());
    if (saida || atendidas != antes || resta.count() <= 0) return;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(Limitado(resta)), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

JanelaProcurada ProcuraJanela(const std::string& classe) {
  JanelaProcurada r;
  if (const HWND h = ::FindWindowW(windows::Largo(classe).c_str(), nullptr)) r.viva = DeHwnd(h);
  return r;
}

std::optional<Janela> FindWindow(const std::string& classe) { return ProcuraJanela(classe).viva; }

std::optional<std::int64_t> SendMessage(Janela destino, const MensagemJanela& m, milliseconds limite) {
  const HWND h = Hwnd(destino);
  if (!destino || !::IsWindow(h) || m.dados.size() > kMaximoDados) return std::nullopt;
  COPYDATASTRUCT cds{};
  cds.dwData = static_cast<ULONG_PTR>(m.dwData);
  cds.cbData = static_cast<DWORD>(m.dados.size());
  cds.lpData = const_cast<char*>(m.dados.data());
  const bool copia = m.tipo == TipoMensagem::CopyData;
  DWORD_PTR resultado = 0;
  // SMTO_NORMAL: messages sent to this thread meanwhile (a reply) are served.
  if (!::SendMessageTimeoutW(h, copia ? WM_COPYDATA : kTrazParaFrente, static_cast<WPARAM>(m.remetente),
                             copia ? reinterpret_cast<LPARAM>(&cds) : 0, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                             static_cast<UINT>(Limitado(limite)), &resultado))
    return std::nullopt;
  ProcedimentoJanela::EntregaErros();
  return static_cast<std::int64_t>(static_cast<LRESULT>(resultado));
}

bool SetForegroundWindow(Janela destino, Janela remetente) {
  // The receiver brings its own window forward; Windows lets it only with leave from the foreground.
  DWORD pid = 0;
  if (::GetWindowThreadProcessId(Hwnd(destino), &pid) && pid) ::AllowSetForegroundWindow(pid);
  MensagemJanela m;
  m.tipo = TipoMensagem::TrazParaFrente;
  m.remetente = remetente;
  return SendMessage(destino, m).has_value();
}

}  // namespace kova::platform

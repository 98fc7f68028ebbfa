// Drives renovador.exe's window from another process, as a user would, through
// window messages: finds the window, reads its controls, clicks "Verificar
// Atualizações" and "Efetuar Downloads", answers the message boxes and closes
// it; what it sees goes to standard output, one fact a line, for
// scripts/test-windows.sh to check; it ends with 0 when every step completed.
// After the runs, the settings group: the proxy tab (the "?" button with the
// user's Internet Settings, the fields typed) and "Arquivos em:" (Servidor,
// then Outros with the first picker cancelled and the second confirmed at
// the folder it opens at). Then the "Agendamento" page: service mode (its notice, the
// missing service program, then installed and removed with the program given),
// then application mode installed; the close then
// only hides the window, a peer's message brings it back, "&Finalizar" ends it.
//
// Usage: kova-dirige-janela [--captura | --bandeja | PROGRAMA_SERVICO DESTINO]
//   PROGRAMA_SERVICO DESTINO: after the missing service program, it is copied
//              to DESTINO (beside the updater) and the service installed and
//              removed from the page;
//   --captura: stops after the check, with the window open, and waits for a
//              line on standard input; then the same on the "Agendamento"
//              page, before closing;
//   --bandeja: a window started in the tray (application mode installed):
//              "&Abrir" shows it, the schedule is removed, the close ends it.
#include <cctype>
#include <cstdio>
#include <cwchar>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "platform/ipc.h"
#include "platform/windows/sistema.h"
// clang-format off
#include <commctrl.h>
// clang-format on
#include "win/controles.h"

#undef FindWindow  // the port's, not windows.h's A/W macro

namespace {

using kova::platform::windows::Estreito;
using kova::platform::windows::Largo;
using namespace kova::win;
using namespace std::chrono_literals;

// Long enough for a run under a loaded Wine; the script's own timeout is the real bound.
constexpr int kEsperas = 6000;  // x 50 ms
constexpr auto kPasso = 50ms;

HWND janela = nullptr;
DWORD processo = 0;

[[noreturn]] void Falha(const std::string& motivo) {
  std::printf("falha: %s\n", motivo.c_str());
  std::fflush(stdout);
  std::exit(1);
}

std::string Texto(HWND h) {
  wchar_t t[8192];
  const LRESULT n = ::SendMessageW(h, WM_GETTEXT, std::size(t), reinterpret_cast<LPARAM>(t));
  return Estreito(std::wstring(t, static_cast<std::size_t>(n)));
}

HWND ControleDe(int id) { return ::GetDlgItem(janela, id); }

template <typename Condicao>
void Espera(const char* oque, Condicao c) {
  for (int i = 0; i < kEsperas; ++i) {
    if (c()) return;
    std::this_thread::sleep_for(kPasso);
  }
  Falha(std::string("esperando ") + oque);
}

bool Livre() { return ::IsWindowEnabled(ControleDe(kBTNVERIFICA)) && ::IsWindowEnabled(ControleDe(kBTNDOWNLOAD)); }

int Marcadas() {
  const HWND l = ControleDe(kLista);
  const int n = static_cast<int>(::SendMessageW(l, LVM_GETITEMCOUNT, 0, 0));
  int marcadas = 0;
  for (int i = 0; i < n; ++i)
    if (((::SendMessageW(l, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK) >> 12) - 1) == 1) ++marcadas;
  return marcadas;
}

// The process's message boxes now on screen.
std::set<HWND> Caixas() {
  std::set<HWND> r;
  ::EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        wchar_t classe[64];
        DWORD pid = 0;
        ::GetWindowThreadProcessId(h, &pid);
        if (pid == processo && ::IsWindowVisible(h) && ::GetClassNameW(h, classe, 64) &&
            std::wstring(classe) == L"#32770")
          reinterpret_cast<std::set<HWND>*>(l)->insert(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&r));
  return r;
}

// The box's default button: the one drawn as default (what Enter presses).
int BotaoPadrao(HWND caixa) {
  for (int id : {IDOK, IDYES, IDNO, IDCANCEL}) {
    const HWND b = ::GetDlgItem(caixa, id);
    if (b && (::GetWindowLongW(b, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return id;
  }
  const LRESULT padrao = ::SendMessageW(caixa, DM_GETDEFID, 0, 0);
  return HIWORD(padrao) == DC_HASDEFID ? LOWORD(padrao) : IDOK;
}

// One line per box: caption, text, button texts, default button.
void Descreve(HWND caixa) {
  std::string botoes;
  for (int id : {IDOK, IDYES, IDNO, IDCANCEL})
    if (const HWND b = ::GetDlgItem(caixa, id)) botoes += (botoes.empty() ? "" : "|") + Texto(b);
  const HWND b = ::GetDlgItem(caixa, BotaoPadrao(caixa));
  std::string texto = Texto(::GetDlgItem(caixa, 0xFFFF));
  for (std::size_t i; (i = texto.find("\r\n")) != std::string::npos;) texto.replace(i, 2, " ");
  std::printf("caixa: %s | %s | %s | padrão %s\n", Texto(caixa).c_str(), texto.c_str(), botoes.c_str(),
              b ? Texto(b).c_str() : "-");
  std::fflush(stdout);
}

void Responde(HWND caixa, int id) {
  ::PostMessageW(caixa, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(caixa, id)));
}

void RespondePadrao(HWND caixa) { Responde(caixa, BotaoPadrao(caixa)); }

void Clica(int id) { ::PostMessageW(ControleDe(id), BM_CLICK, 0, 0); }

// A control's command as its click or choice sends it (the control may be on another page).
void Comando(int id, int notificacao) {
  ::PostMessageW(janela, WM_COMMAND, MAKEWPARAM(id, notificacao), reinterpret_cast<LPARAM>(ControleDe(id)));
}

// Waits for the next message box of the window's process, describes it and
// answers it with its default button.
void RespondeCaixa(std::set<HWND>& vistas) {
  Espera("uma caixa", [&] {
    for (HWND c : Caixas()) {
      if (!vistas.insert(c).second) continue;
      Descreve(c);
      RespondePadrao(c);
      return true;
    }
    return false;
  });
}

// The schedule is installed once the mode can no longer be chosen.
bool AgendaInstalada() { return !::IsWindowEnabled(ControleDe(kCbTipoInstAg)); }

void EscolheTipo(int tipo) {
  ::SendMessageW(ControleDe(kCbTipoInstAg), CB_SETCURSEL, static_cast<WPARAM>(tipo), 0);
  Comando(kCbTipoInstAg, CBN_SELCHANGE);
}

void DefineTexto(HWND h, const std::wstring& t) {
  ::SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
}

// The network credentials dialog: a user with blanks around it and a password
// saved, then shown again and left with "Sai&r".
void Credenciais() {
  HWND d = nullptr;
  const auto abre = [&] {
    Comando(kBtnConfigAutenticaUsuarioWindows, BN_CLICKED);
    Espera("o diálogo de credenciais",
           [&] { return (d = ::FindWindowW(kClasseCredenciais, nullptr)) != nullptr && ::IsWindowVisible(d); });
  };
  abre();
  std::printf("credenciais: %s | usuário \"%s\"\n", Texto(d).c_str(), Texto(::GetDlgItem(d, kEdUsrRede)).c_str());
  DefineTexto(::GetDlgItem(d, kEdUsrRede), L" DOMINIO\\ana ");
  DefineTexto(::GetDlgItem(d, kMkUsrSenhaRede), L"s3nh@ ");
  ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(kBtnSalva, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(d, kBtnSalva)));
  Espera("o diálogo salvo", [&] { return !::IsWindow(d); });
  abre();
  std::printf("credenciais de novo: usuário \"%s\"\n", Texto(::GetDlgItem(d, kEdUsrRede)).c_str());
  ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(kBtnSairCredenciais, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(d, kBtnSairCredenciais)));
  Espera("o diálogo fechado", [&] { return !::IsWindow(d); });
  std::fflush(stdout);
}

// Each TfrmMsgService of one button (a window per batch file): the memo's
// last text, and how many different texts it showed while open.
void SaidasDoServico(const char* botao, int janelas) {
  for (int i = 1; i <= janelas; ++i) {
    HWND w = nullptr;  // the previous one is gone: a handle may come again
    Espera("TfrmMsgService", [&] { return (w = ::FindWindowW(kClasseMsgService, nullptr)) && ::IsWindowVisible(w); });
    std::set<std::string> textos;
    std::string ultimo;
    Espera("o fim de TfrmMsgService", [&] {
      if (!::IsWindow(w)) return true;
      const std::string t = Texto(::GetDlgItem(w, kMemo3));
      if (!t.empty()) textos.insert(ultimo = t);
      const HWND fechar = ::GetDlgItem(w, kBtnFecharMsg);
      if (::IsWindowVisible(fechar)) {
        std::printf("TfrmMsgService %s %d: &Fechar\n", botao, i);
        ::PostMessageW(w, WM_COMMAND, MAKEWPARAM(kBtnFecharMsg, BN_CLICKED), reinterpret_cast<LPARAM>(fechar));
      }
      return false;
    });
    std::printf("TfrmMsgService %s %d (%zu textos):\n%s\n", botao, i, textos.size(), ultimo.c_str());
  }
  std::fflush(stdout);
}

// A value of the service's key, or "(ausente)".
std::string ValorDoServico(const wchar_t* nome) {
  wchar_t v[1024];
  DWORD tam = sizeof v;
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Download_KOVA8_Sv", nome,
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, v, &tam) != ERROR_SUCCESS)
    return "(ausente)";
  return Estreito(v);
}

// With the service program put beside the updater, installed and removed
// from the page: each batch file's output in TfrmMsgService, the service key.
void ServicoPelaJanela(const std::wstring& origem, const std::wstring& destino) {
  if (!::CopyFileW(origem.c_str(), destino.c_str(), FALSE)) Falha("o programa do serviço não foi copiado");
  Comando(kBtnInstalar, BN_CLICKED);
  SaidasDoServico("instalar", 2);
  Espera("o serviço instalado", AgendaInstalada);
  std::printf("serviço: instalado | ImagePath %s | Description %s\n", ValorDoServico(L"ImagePath").c_str(),
              ValorDoServico(L"Description").c_str());
  Comando(kBtnDesinstalar, BN_CLICKED);
  SaidasDoServico("desinstalar", 2);
  Espera("o serviço removido", [] { return !AgendaInstalada(); });
  std::printf("serviço: desinstalado | chave %s\n", ValorDoServico(L"ImagePath").c_str());
  std::fflush(stdout);
}

// `servico`: where the service program is and where it goes beside the updater.
void Agenda(const std::pair<std::wstring, std::wstring>& servico) {
  std::set<HWND> vistas;
  std::printf("tipo de agenda: %s\n", Texto(ControleDe(kCbTipoInstAg)).c_str());
  EscolheTipo(0);  // "Serviço": a notice, then the network user may be set
  RespondeCaixa(vistas);
  Espera("o usuário de rede", [] { return ::IsWindowEnabled(ControleDe(kBtnConfigAutenticaUsuarioWindows)) != 0; });
  Credenciais();
  Comando(kBtnInstalar, BN_CLICKED);  // no service program beside the updater
  RespondeCaixa(vistas);
  std::printf("serviço: %s\n", AgendaInstalada() ? "instalado" : "não instalado");
  std::fflush(stdout);
  if (!servico.first.empty()) ServicoPelaJanela(servico.first, servico.second);
  EscolheTipo(1);
  Espera("o usuário de rede desligado",
         [] { return !::IsWindowEnabled(ControleDe(kBtnConfigAutenticaUsuarioWindows)); });
  Comando(kBtnInstalar, BN_CLICKED);
  Espera("a agenda instalada", AgendaInstalada);
  std::printf("aplicação: instalada\n");
  std::fflush(stdout);
}

// The current user's Internet Settings as the "?" button reads them.
void DefineProxyDoSistema(DWORD ligado, const wchar_t* servidor) {
  const wchar_t* chave = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  if (::RegSetKeyValueW(HKEY_CURRENT_USER, chave, L"ProxyEnable", REG_DWORD, &ligado, sizeof ligado) ||
      ::RegSetKeyValueW(HKEY_CURRENT_USER, chave, L"ProxyServer", REG_SZ, servidor,
                        static_cast<DWORD>((std::wcslen(servidor) + 1) * sizeof(wchar_t))))
    Falha("o proxy do sistema não foi gravado no registro");
}

// A settings tab chosen with the arrow keys, as the user would.
void EscolheAba(int tecla, int visivel) {
  const HWND abas = ControleDe(kRzPageControl1);
  ::PostMessageW(abas, WM_KEYDOWN, static_cast<WPARAM>(tecla), 0);
  ::PostMessageW(abas, WM_KEYUP, static_cast<WPARAM>(tecla), 0);
  Espera("a aba de configurações", [visivel] { return ::IsWindowVisible(ControleDe(visivel)) != 0; });
}

// The folder picker: its caption and buttons, then `botao` pressed.
void Seletor(std::set<HWND>& vistas, int botao) {
  HWND s = nullptr;
  Espera("o seletor de pastas", [&] {
    for (HWND c : Caixas())
      if (!vistas.count(c) && Texto(c) == "Selecione a Entidade ...") s = c;
    return s != nullptr;
  });
  vistas.insert(s);
  // Its own start-up sets the captions; wait for them.
  Espera("os botões do seletor", [&] { return Texto(::GetDlgItem(s, IDCANCEL)) == "Cancela"; });
  std::printf("seletor: %s | %s|%s\n", Texto(s).c_str(), Texto(::GetDlgItem(s, IDOK)).c_str(),
              Texto(::GetDlgItem(s, IDCANCEL)).c_str());
  std::fflush(stdout);
  Responde(s, botao);
}

// A folder as Windows compares it: either separator, any case.
std::string MesmaPasta(std::string p) {
  for (char& c : p) c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return p;
}

void Configuracoes() {
  EscolheAba(VK_RIGHT, kEdProxyServer);
  std::printf("aba proxy: cboUF %s | senha mascarada com %lc\n",
              ::IsWindowVisible(ControleDe(kCboUF)) ? "visível" : "oculto",
              static_cast<wint_t>(::SendMessageW(ControleDe(kEdPassword), EM_GETPASSWORDCHAR, 0, 0)));
  DefineProxyDoSistema(1, L"proxy.exemplo:8080");
  Comando(kButton1, BN_CLICKED);
  Espera("o proxy do sistema", [] { return Texto(ControleDe(kEdProxyServer)) == "proxy.exemplo"; });
  DefineTexto(ControleDe(kEdProxyusername), L"usuario");
  DefineTexto(ControleDe(kEdPassword), L"s3nh@");
  std::printf("proxy do sistema: %s | %s\n", Texto(ControleDe(kEdProxyServer)).c_str(),
              Texto(ControleDe(kEdProxyPort)).c_str());
  EscolheAba(VK_LEFT, kCboUF);

  // The click's folders are set before the window takes its next message.
  Clica(kRbServidor);
  Espera("a escolha do servidor",
         [] { return ::SendMessageW(ControleDe(kRbServidor), BM_GETCHECK, 0, 0) == BST_CHECKED; });
  const std::string servidor = Texto(ControleDe(kPasta)), esquema = Texto(ControleDe(kCaminhoEsquema));
  std::printf("arquivos em Servidor: %s | %s\n", servidor.c_str(), esquema.c_str());
  std::fflush(stdout);
  std::set<HWND> vistas;
  Clica(kRbOutros);
  RespondeCaixa(vistas);
  Seletor(vistas, IDCANCEL);
  RespondeCaixa(vistas);
  Seletor(vistas, IDOK);
  Espera("o fim da escolha", [] { return Caixas().empty(); });
  std::printf("arquivos em Outros: pasta %s | esquema %s\n",
              Texto(ControleDe(kPasta)) == servidor ? "mantida" : Texto(ControleDe(kPasta)).c_str(),
              MesmaPasta(Texto(ControleDe(kCaminhoEsquema))) == MesmaPasta(esquema)
                  ? "a mesma, escolhida"
                  : Texto(ControleDe(kCaminhoEsquema)).c_str());
  std::fflush(stdout);
}

// The message window beside the main window: a second start brings it forward.
void TrazPelaMensagem() {
  const auto outra = kova::platform::FindWindow("TFKOVADownload");
  if (!outra) Falha("a janela de mensagens TFKOVADownload não existe");
  if (!kova::platform::SetForegroundWindow(*outra)) Falha("a janela de mensagens não respondeu");
  Espera("a janela de volta", [] { return ::IsWindowVisible(janela) != 0; });
  std::printf("trazida pela mensagem\n");
  std::fflush(stdout);
}

// Answers the window's boxes until it is gone.
void EsperaFim(std::set<HWND>& vistas) {
  Espera("o fim da janela", [&] {
    for (HWND c : Caixas())
      if (vistas.insert(c).second) {
        Descreve(c);
        RespondePadrao(c);
      }
    return !::IsWindow(janela);
  });
  std::printf("janela fechada\n");
}

// A window started in the tray: "&Abrir", the schedule removed, closed for good.
int Bandeja() {
  if (::IsWindowVisible(janela)) Falha("a janela apareceu com a agenda em modo aplicação");
  std::printf("iniciou na bandeja\n");
  Comando(kMenuAbrir, 0);
  Espera("a janela aberta", [] { return ::IsWindowVisible(janela) != 0; });
  Espera("a lista", [] { return ::SendMessageW(ControleDe(kLista), LVM_GETITEMCOUNT, 0, 0) > 0; });
  std::printf("aberta: %s\n", Texto(janela).c_str());
  Comando(kBtnDesinstalar, BN_CLICKED);
  Espera("a agenda removida", [] { return !AgendaInstalada(); });
  std::printf("aplicação: desinstalada\n");
  std::fflush(stdout);
  ::PostMessageW(janela, WM_CLOSE, 0, 0);
  std::set<HWND> vistas;
  EsperaFim(vistas);
  return 0;
}

// Clicks a button that starts a run and waits for its end. The first box of
// the run is held while the window is asked to close (the run is still going:
// the window asks first); every box is answered with its default button.
void Executa(int botao, bool pedeFechar) {
  const std::string antes = Texto(ControleDe(kMemoMsg));
  Clica(botao);
  std::set<HWND> vistas;
  HWND retida = nullptr;
  bool fechamentoPedido = false;
  bool transferenciaVista = false;
  Espera("o fim da execução", [&] {
    // A transfer's progress window, when the poll catches one (small files go fast).
    if (const HWND t = ::FindWindowW(L"KovaTransferencia", nullptr); t && !transferenciaVista) {
      const std::string titulo = Texto(t);  // empty while the window is still being made
      transferenciaVista = !titulo.empty();
      if (transferenciaVista) std::printf("transferência: %s\n", titulo.c_str());
      std::fflush(stdout);
    }
    for (HWND c : Caixas()) {
      if (vistas.count(c)) continue;
      vistas.insert(c);
      Descreve(c);
      if (pedeFechar && !fechamentoPedido) {
        fechamentoPedido = true;
        retida = c;
        ::PostMessageW(janela, WM_CLOSE, 0, 0);
        continue;
      }
      RespondePadrao(c);
      if (retida && c != retida) RespondePadrao(std::exchange(retida, nullptr));
    }
    // In this order: the run writes its history only after turning the buttons
    // off, so buttons on after a new history line mean the run has ended.
    const bool comecou = Texto(ControleDe(kMemoMsg)) != antes;
    return comecou && Livre() && !retida && Caixas().empty();
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string opcao = argc > 1 ? argv[1] : "";
  const bool captura = opcao == "--captura";
  Espera("a janela", [] { return (janela = ::FindWindowW(kClasseJanela, nullptr)) != nullptr; });
  ::GetWindowThreadProcessId(janela, &processo);
  if (opcao == "--bandeja") return Bandeja();
  Espera("a lista", [] { return ::SendMessageW(ControleDe(kLista), LVM_GETITEMCOUNT, 0, 0) > 0; });
  std::printf("título: %s\n", Texto(janela).c_str());
  const std::pair<const char*, int> controles[] = {{"BTNVERIFICA", kBTNVERIFICA}, {"BTNDOWNLOAD", kBTNDOWNLOAD},
                                                   {"btnSair", kBtnSair},         {"lblVrs", kLblVrs},
                                                   {"RzGroup2", kRzGroup2},       {"RzGroup3", kRzGroup3}};
  for (const auto& [nome, id] : controles) std::printf("%s: %s\n", nome, Texto(ControleDe(id)).c_str());
  std::printf("linhas antes: %d\n", static_cast<int>(::SendMessageW(ControleDe(kLista), LVM_GETITEMCOUNT, 0, 0)));
  std::fflush(stdout);

  Executa(kBTNVERIFICA, false);
  std::printf("verificação: %d linhas, %d marcadas\n",
              static_cast<int>(::SendMessageW(ControleDe(kLista), LVM_GETITEMCOUNT, 0, 0)), Marcadas());
  std::fflush(stdout);
  if (captura) {
    const auto pronto = [](const char* pagina) {
      std::printf("pronto para a captura %s\n", pagina);
      std::fflush(stdout);
      std::string linha;
      std::getline(std::cin, linha);
    };
    pronto("atualizacao");
    // The "Agendamento" tab clicked where it lies (the second, at 96 dpi).
    const HWND abas = ControleDe(kPageControl1);
    ::PostMessageW(abas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(130, 10));
    ::PostMessageW(abas, WM_LBUTTONUP, 0, MAKELPARAM(130, 10));
    Espera("a página de agenda", [] { return ::IsWindowVisible(ControleDe(kLvHora)) != 0; });
    pronto("agenda");
  } else {
    Executa(kBTNDOWNLOAD, true);
    std::printf("download: %d marcadas\n", Marcadas());
    std::printf("histórico:\n%s\n", Texto(ControleDe(kMemoMsg)).c_str());
    Configuracoes();
    Agenda(argc > 2 ? std::pair{Largo(argv[1]), Largo(argv[2])} : std::pair<std::wstring, std::wstring>{});
    // In application mode the close hides the window to the tray.
    ::PostMessageW(janela, WM_CLOSE, 0, 0);
    Espera("a janela escondida", [] { return !::IsWindowVisible(janela); });
    std::printf("fechar: escondida\n");
    TrazPelaMensagem();
    Comando(kMenuFinalizar, 0);
  }
  std::fflush(stdout);
  if (captura) ::PostMessageW(janela, WM_CLOSE, 0, 0);
  std::set<HWND> vistas;
  EsperaFim(vistas);
  return 0;
}

/*
 * Builds and runs the main window. Every child control is made through cria, which records its
 * rectangle at 96 dpi and its page, so that posiciona can scale them all and mostraControles can
 * show only those of the current page or settings tab. Procedimento ties the HWND to the object
 * through GWLP_USERDATA and hands messages to trata, which routes them to the actions, the
 * schedule page and the tray icon. doEstado and paraEstado copy the settings between estado_ and
 * the controls, and atualizaLista mirrors estado_.lista into the list view. Order of use:
 * constructor (montaJanela, then FormCreate), executa's loop, FormShow on the first mostra, and
 * fecha or Finalizar, then encerra, to end.
 */
#include "win/janela_principal.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include "app/visao/configuracao.h"
#include "app/visao/janela.h"
#include "app/visao/lista_inicial.h"
#include "app/visao/textos.h"
#include "errors/erro.h"
#include "platform/arquivos.h"
#include "schedule/confdb.h"
#include "schedule/log_download.h"
#include "win/caixa_mensagem.h"
#include "win/classe_janela.h"

namespace kova::win {

namespace {

using namespace app::visao;
using platform::windows::Estreito;
using platform::windows::Largo;

// Page indices follow the order the tabs are inserted in montaJanela.
constexpr int kPaginaAtualizacao = 0;
constexpr int kPaginaAgenda = 1;
constexpr int kPaginaHistorico = 2;
// Marks a control shown on every page; only the main tab control uses it.
constexpr int kTodas = -1;
// The settings group's tabs, inside the first page.
constexpr int kAbaConfiguracao = 10;
// Any page value from kAbaConfiguracao up lies inside the Atualização page; naTela subtracts
// kAbaConfiguracao to get the inner tab index, so 11 means inner tab 1.
constexpr int kAbaProxy = 11;
constexpr int kMargem = 2;
// Both timers belong to the main window; WM_TIMER tells them apart by wParam.
constexpr UINT_PTR kTimerAg = 1;
constexpr UINT_PTR kTimerAnimacao = 2;
constexpr int kQuadrosBandeja = 4;
// Callback message of the tray icon; its lParam carries the mouse event.
constexpr UINT kMensagemBandeja = WM_APP + 10;
constexpr UINT kIdBandeja = 1;

COLORREF Rgb(catalog::Cor c) { return RGB(c.r, c.g, c.b); }
constexpr COLORREF kCorAguarde = RGB(247, 222, 156);

// The negative height asks for a character height: 11 pixels at 96 dpi become MulDiv(11, 144, 96)
// = 17 at 144 dpi.
HFONT Fonte(UINT dpi, int pixels, int peso) {
  return ::CreateFontW(-Escala(pixels, dpi), 0, 0, 0, peso, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

// A combo box row exactly as written (CB_FINDSTRINGEXACT ignores case).
std::string TextoDoItem(HWND combo, LRESULT i) {
  // One extra character holds the terminator, which is cut off again below.
  std::wstring t(static_cast<std::size_t>(::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) + 1,
                 L'\0');
  ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
  t.resize(t.size() - 1);
  return Estreito(t);
}

// One frame of the busy tray icon: a disc whose arc turns.
HICON IconeAnimado(int quadro) {
  // Drawn at the system's small-icon size.
  const int t = ::GetSystemMetrics(SM_CXSMICON);
  const HDC tela = ::GetDC(nullptr);
  const HDC dc = ::CreateCompatibleDC(tela);
  const HBITMAP cor = ::CreateCompatibleBitmap(tela, t, t);
  // A one-bit monochrome bitmap serves as the icon's mask.
  const HBITMAP mascara = ::CreateBitmap(t, t, 1, 1, nullptr);
  ::ReleaseDC(nullptr, tela);
  const RECT r{0, 0, t, t};
  const auto desenha = [&](HBITMAP alvo, COLORREF fundo, COLORREF disco, COLORREF arco) {
    const HGDIOBJ antes = ::SelectObject(dc, alvo);
    const HBRUSH f = ::CreateSolidBrush(fundo), d = ::CreateSolidBrush(disco);
    ::FillRect(dc, &r, f);
    ::SelectObject(dc, d);
    ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::Ellipse(dc, 0, 0, t, t);
    const HPEN caneta = ::CreatePen(PS_SOLID, std::max(2, t / 8), arco);
    ::SelectObject(dc, caneta);
    // The arc's gap turns by a quarter at each frame.
    const int c = t / 2, raio = t / 4;
    const POINT fim[] = {{c + raio, c}, {c, c - raio}, {c - raio, c}, {c, c + raio}};
    // Arc draws from b to a in the device context's default counter-clockwise direction, so the
    // quarter between a and b stays empty and moves on by one quarter per frame.
    const POINT& a = fim[quadro % 4];
    const POINT& b = fim[(quadro + 1) % 4];
    ::Arc(dc, c - raio, c - raio, c + raio, c + raio, b.x, b.y, a.x, a.y);
    ::SelectObject(dc, antes);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(f), static_cast<HGDIOBJ>(d), static_cast<HGDIOBJ>(caneta)})
      ::DeleteObject(o);
  };
  // The colour image has a black background, so the screen shows through where the mask is white.
  desenha(cor, RGB(0, 0, 0), RGB(30, 90, 160), RGB(247, 222, 156));
  // In the mask, the white background is transparent and the black disc and arc are opaque.
  desenha(mascara, RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0));
  // TRUE makes this an icon rather than a cursor, so the hotspot fields are ignored.
  ICONINFO ii{TRUE, 0, 0, mascara, cor};
  const HICON icone = ::CreateIconIndirect(&ii);
  ::DeleteObject(cor);
  ::DeleteObject(mascara);
  ::DeleteDC(dc);
  return icone;
}

// Null-safe, and it resets the handle, so a second call on the same font does nothing.
void ApagaFonte(HFONT& f) {
  if (f) ::DeleteObject(f);
  f = nullptr;
}

}  // namespace

TFKOVADownload::TFKOVADownload(install::EstadoAtualizador& estado, app::Dependencias dep, app::Acoes acoes)
    : estado_(estado), dep_(std::move(dep)), acoes_(std::move(acoes)) {
  // A handler of its own is made only when the dependencies bring none; tratador_ points at
  // whichever one is used.
  if (!dep_.tratador) tratadorProprio_ = std::make_unique<errors::TratadorAplicacao>("Atualizador");
  tratador_ = dep_.tratador ? dep_.tratador : tratadorProprio_.get();
  // conecta returns the display that was in force; the destructor puts it back.
  exibeAnterior_ = tratador_->conecta(*this);
  agenda_ =
      std::make_unique<app::visao::PaginaAgenda>(static_cast<app::visao::VistaAgenda&>(*this), *this, dep_, acoes_);
  fundoAguarde_ = ::CreateSolidBrush(kCorAguarde);
  // Must precede FormCreate, which reads and writes the controls.
  montaJanela();
  // Run under protegido, like every event handler of this window.
  protegido([this] { FormCreate(); });
}

TFKOVADownload::~TFKOVADownload() {
  // FormDestroy runs only once, whether WM_DESTROY or this destructor gets there first.
  FormDestroy();
  if (janela_) {
    ::SetWindowLongPtrW(janela_, GWLP_USERDATA, 0);
    ::DestroyWindow(janela_);
  }
  for (HFONT* f : {&fonte_, &fonteNegrito_}) ApagaFonte(*f);
  ::DeleteObject(fundoAguarde_);
  if (icone_) ::DestroyIcon(icone_);
  for (HICON q : quadros_) ::DestroyIcon(q);
  // Errors after this point have no window to show them in.
  tratador_->conecta(std::move(exibeAnterior_));
}

// --- construction ---------------------------------------------------------------

HWND TFKOVADownload::cria(const wchar_t* classe, const std::string& texto, DWORD estilo, int id, RECT area, int pagina,
                          DWORD estiloEstendido) {
  // Created with zero size; posiciona gives each control its scaled place. WS_CLIPSIBLINGS keeps
  // overlapping group boxes and tab controls from painting over their neighbours.
  const HWND h = ::CreateWindowExW(estiloEstendido, classe, Largo(texto).c_str(), WS_CHILD | WS_CLIPSIBLINGS | estilo,
                                   0, 0, 0, 0, janela_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
  if (!h)
    throw errors::Erro("Não foi possível criar um controle da janela: " +
                       platform::windows::TextoErro(::GetLastError()));
  // Every control is recorded, so posiciona, mostraControles, oculta and fundoDaPagina can find
  // its area and page.
  itens_.push_back({h, area, pagina});
  return h;
}

void TFKOVADownload::montaJanela() {
  const HINSTANCE instancia = ::GetModuleHandleW(nullptr);
  // The common control classes must be initialised before any tab, list view or progress bar is
  // created.
  INITCOMMONCONTROLSEX icc{sizeof icc,
                           ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  // The icon comes from resource 1 of the executable; the class is registered only once.
  RegistraClasse(kClasseJanela, &TFKOVADownload::Procedimento, ::LoadIconW(instancia, MAKEINTRESOURCEW(1)));
  const DWORD estilo = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // this travels as the create parameter; Procedimento stores it on WM_NCCREATE, so messages sent
  // during CreateWindowExW already reach the object. posiciona corrects the size for dpi and
  // borders afterwards.
  janela_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kClasseJanela, Largo(kTituloJanela).c_str(), estilo, CW_USEDEFAULT,
                              CW_USEDEFAULT, kLarguraJanela, kAlturaJanela, nullptr, nullptr, instancia, this);
  if (!janela_)
    throw errors::Erro("Não foi possível criar a janela: " + platform::windows::TextoErro(::GetLastError()));

  // The main tab control spans the whole client area less kMargem on each side, on every page.
  const HWND abas = cria(WC_TABCONTROLW, "", WS_VISIBLE | WS_TABSTOP, kPageControl1,
                         {kMargem, kMargem, kLarguraJanela - kMargem, kAlturaJanela - kMargem}, kTodas);
  int n = 0;
  // The order must match kPaginaAtualizacao, kPaginaAgenda and kPaginaHistorico.
  for (const char* titulo : {app::visao::kPaginaAtualizacao, app::visao::kPaginaAgenda, app::visao::kPaginaHistorico}) {
    std::wstring t = Largo(titulo);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = t.data();
    TabCtrl_InsertItem(abas, n++, &item);
  }
  montaPaginaAtualizacao();
  montaPaginaAgenda();
  montaPaginaHistorico();
  // The tab control and the group boxes lie under the controls they frame.
  for (int id : {kGroupBox4, kRadioGroup1, kRzPageControl1, kRzGroup3, kGServidor, kLblVrs, kRzGroup2, kGbDias,
                 kGbHorarios, kPageControl1})
    ::SetWindowPos(controle(id), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Sizes and fonts first, then only the first page's controls are shown.
  posiciona();
  mostraPagina(kPaginaAtualizacao);
}

// "Configurações": a tab control of its own with "   Atualização   " (filter,
// "Arquivos em:", folders, transfer options) and "   Servidor Proxy   ".
void TFKOVADownload::montaConfiguracoes() {
  constexpr int p = kPaginaAtualizacao;
  constexpr DWORD kGrupo = WS_VISIBLE | BS_GROUPBOX;
  constexpr DWORD kCaixa = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
  constexpr DWORD kRotulo = WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS;
  cria(WC_BUTTONW, kGrupoConfiguracoes, kGrupo, kRzGroup3, {8, 30, 540, 226}, p);
  // The inner tab control itself belongs to page 0; the controls on its tabs carry
  // kAbaConfiguracao or kAbaProxy instead.
  const HWND abas = cria(WC_TABCONTROLW, "", WS_VISIBLE | WS_TABSTOP, kRzPageControl1, {14, 46, 534, 220}, p);
  int n = 0;
  for (const char* titulo : {kPaginaConfiguracao, kPaginaProxy}) {
    std::wstring t = Largo(titulo);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = t.data();
    TabCtrl_InsertItem(abas, n++, &item);
  }

  constexpr int a = kAbaConfiguracao;
  cria(WC_BUTTONW, kGrupoFiltro, kGrupo, kGroupBox4, {20, 70, 250, 112}, a);
  const HWND uf =
      cria(WC_COMBOBOXW, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kCboUF, {28, 86, 122, 380}, a);
  for (const char* e : kEstados) ::SendMessageW(uf, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Largo(e).c_str()));
  // porNome_ holds, by name, the controls HabilitaControles can switch through
  // kControlesDeOcupado.
  porNome_["cboUF"] = {uf};
  // Without WS_VISIBLE: alternaBeta reveals it on Alt+F12.
  porNome_["chBeta"] = {cria(WC_BUTTONW, kCaixaBeta, WS_TABSTOP | BS_AUTOCHECKBOX, kChBeta, {132, 88, 244, 106}, a)};
  // The group box comes first and the radio buttons are appended, so switching "RadioGroup1"
  // switches them all.
  auto& arquivosEm = porNome_["RadioGroup1"];
  arquivosEm = {cria(WC_BUTTONW, kGrupoArquivosEm, kGrupo, kRadioGroup1, {256, 70, 528, 112}, a)};
  for (int i = 0; i < static_cast<int>(kOpcoesArquivosEm.size()); ++i) {
    // Radio buttons at x = 266, 352 and 438, each 82 wide.
    const int x = 266 + 86 * i;
    // The first choice starts the group the arrow keys move in; the tab key stops on the checked one.
    const DWORD grupo = i == 0 ? WS_GROUP | WS_TABSTOP : 0;
    // Ids kRbLocal + i run in the same order as the enum, which doEstado, paraEstado and comando
    // rely on.
    arquivosEm.push_back(cria(WC_BUTTONW, kOpcoesArquivosEm[static_cast<std::size_t>(i)],
                              WS_VISIBLE | BS_AUTORADIOBUTTON | grupo, kRbLocal + i, {x, 88, x + 82, 106}, a));
  }
  // WS_GROUP here closes the radio button group, so the arrow keys stop at the last choice.
  cria(WC_STATICW, kRotuloPasta, kRotulo | WS_GROUP, kLblPasta, {20, 116, 170, 132}, a);
  cria(WC_STATICW, "", kRotulo, kPasta, {172, 116, 528, 132}, a);
  cria(WC_STATICW, kRotuloEsquema, kRotulo, kLblEsquema, {20, 134, 170, 150}, a);
  cria(WC_STATICW, "", kRotulo, kCaminhoEsquema, {172, 134, 528, 150}, a);
  porNome_["chFTP"] = {cria(WC_BUTTONW, kCaixaFtp, kCaixa, kChFTP, {20, 154, 190, 172}, a)};
  porNome_["chAcelerador"] = {cria(WC_BUTTONW, kCaixaAcelerador, kCaixa, kChAcelerador, {190, 154, 384, 172}, a)};
  porNome_["chPassivo"] = {cria(WC_BUTTONW, kCaixaPassivo, kCaixa, kChPassivo, {390, 154, 528, 172}, a)};
  porNome_["chDescomInstaladores"] = {
      cria(WC_BUTTONW, kCaixaDescompacta, kCaixa, kChDescomInstaladores, {20, 174, 528, 192}, a)};
  // The second progress bar; defineProgresso picks it for any Barra other than Pro.
  cria(PROGRESS_CLASSW, "", WS_VISIBLE, kProgressBar, {20, 198, 528, 208}, a);

  montaAbaProxy();
}

void TFKOVADownload::montaAbaProxy() {
  constexpr int a = kAbaProxy;
  constexpr DWORD kRotulo = WS_VISIBLE | SS_RIGHT | SS_NOPREFIX;
  constexpr DWORD kCampo = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
  // Each edit is registered under its name so HabilitaControles can reach it.
  const auto campo = [&](const char* nome, int id, RECT area, DWORD estilo) {
    porNome_[nome] = {cria(WC_EDITW, "", kCampo | estilo, id, area, a, WS_EX_CLIENTEDGE)};
  };
  cria(WC_STATICW, kRotuloServidorProxy, kRotulo, kLblProxyServidor, {20, 84, 84, 102}, a);
  campo("edProxyServer", kEdProxyServer, {88, 80, 300, 102}, 0);
  cria(WC_STATICW, kRotuloPortaProxy, kRotulo, kLblProxyPorta, {304, 84, 350, 102}, a);
  campo("edProxyPort", kEdProxyPort, {354, 80, 430, 102}, 0);
  porNome_["Button1"] = {
      cria(WC_BUTTONW, kBotaoProxySistema, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kButton1, {434, 80, 460, 102}, a)};
  cria(WC_STATICW, kRotuloUsuarioProxy, kRotulo, kLblProxyUsuario, {20, 114, 84, 132}, a);
  campo("edProxyusername", kEdProxyusername, {88, 110, 300, 132}, 0);
  cria(WC_STATICW, kRotuloSenhaProxy, kRotulo, kLblProxySenha, {304, 114, 350, 132}, a);
  // ES_PASSWORD hides the proxy password behind the '*' set just below.
  campo("edPassword", kEdPassword, {354, 110, 460, 132}, ES_PASSWORD);
  ::SendMessageW(controle(kEdPassword), EM_SETPASSWORDCHAR, L'*', 0);
}

// Coordinates inside the tab control's page area, at 96 dots per inch.
void TFKOVADownload::montaPaginaAtualizacao() {
  constexpr int p = kPaginaAtualizacao;
  constexpr DWORD kGrupo = WS_VISIBLE | BS_GROUPBOX;
  constexpr DWORD kBotao = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  constexpr DWORD kRotulo = WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS;
  montaConfiguracoes();

  cria(WC_BUTTONW, kGrupoServidor, kGrupo, kGServidor, {546, 30, 766, 80}, p);
  // Rows follow estado_.servidores in order; doEstado selects by row index.
  const HWND servidor = cria(WC_COMBOBOXW, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kCboServer,
                             {554, 48, 758, 200}, p);
  for (const auto& s : estado_.servidores)
    ::SendMessageW(servidor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Largo(s.Nome).c_str()));
  porNome_["cboServer"] = {servidor};
  // A captionless group box; FormShow writes the version as its text.
  cria(WC_BUTTONW, "", kGrupo, kLblVrs, {546, 84, 766, 226}, p);
  porNome_["BTNVERIFICA"] = {cria(WC_BUTTONW, kBotaoVerifica, kBotao, kBTNVERIFICA, {556, 104, 756, 132}, p)};
  porNome_["BTNDOWNLOAD"] = {cria(WC_BUTTONW, kBotaoDownload, kBotao, kBTNDOWNLOAD, {556, 136, 756, 164}, p)};
  cria(WC_BUTTONW, kBotaoFechar, kBotao, kBtnSair, {556, 190, 756, 218}, p);

  cria(WC_BUTTONW, kGrupoLista, kGrupo, kRzGroup2, {8, 230, 766, 548}, p);
  montaLista();
  // Not WS_VISIBLE: mostraAguarde shows it, and posiciona gives it the bold font.
  cria(WC_STATICW, kAguarde, SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX | WS_BORDER, kPAguarde, {200, 360, 560, 400}, p);
  cria(WC_STATICW, "", kRotulo, kLblStatus, {8, 552, 600, 570}, p);
  // Also starts hidden; defineBaixando shows it only while its text is not empty.
  cria(WC_STATICW, kBaixandoInicial, SS_RIGHT | SS_NOPREFIX, kLblBaixando, {606, 552, 766, 570}, p);
  cria(PROGRESS_CLASSW, "", WS_VISIBLE, kPro, {8, 574, 766, 592}, p);
}

void TFKOVADownload::montaLista() {
  const HWND l = cria(WC_LISTVIEWW, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                      kLista, {14, 248, 760, 542}, kPaginaAtualizacao, WS_EX_CLIENTEDGE);
  ListView_SetExtendedListViewStyle(l, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  ListView_SetBkColor(l, Rgb(catalog::kCorImpar));
  for (std::size_t c = 0; c < catalog::kColunasLista.size(); ++c) {
    const auto& col = catalog::kColunasLista[c];
    std::wstring titulo = Largo(col.titulo);
    LVCOLUMNW lc{};
    lc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    // Column 0 is always left-aligned, whatever its alignment in the catalogue.
    lc.fmt = col.alinhamento == catalog::Alinhamento::Direita && c > 0 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    // A non-positive largura falls back to the column's maxima; posiciona rescales the same value.
    lc.cx = col.largura > 0 ? col.largura : col.maxima;
    lc.pszText = titulo.data();
    ListView_InsertColumn(l, static_cast<int>(c), &lc);
  }
  porNome_["lista"] = {l};
}

HWND TFKOVADownload::montaListaMarcavel(int id, RECT area, const std::vector<std::string>& itens) {
  // A list with check boxes and no columns, used for the day and hour choices.
  const HWND l = cria(WC_LISTVIEWW, "",
                      WS_VISIBLE | WS_TABSTOP | LVS_LIST | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER, id,
                      area, kPaginaAgenda, WS_EX_CLIENTEDGE);
  ListView_SetExtendedListViewStyle(l, LVS_EX_CHECKBOXES);
  int n = 0;
  for (const auto& texto : itens) {
    std::wstring t = Largo(texto);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = n++;
    item.pszText = t.data();
    ListView_InsertItem(l, &item);
  }
  return l;
}

void TFKOVADownload::montaPaginaAgenda() {
  constexpr int p = kPaginaAgenda;
  constexpr DWORD kGrupo = WS_VISIBLE | BS_GROUPBOX;
  constexpr DWORD kBotao = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  cria(WC_BUTTONW, kGrupoDias, kGrupo, kGbDias, {8, 30, 170, 540}, p);
  const auto& dias = schedule::NomesDiasSemana();
  porNome_["lvSemana"] = {montaListaMarcavel(kLvSemana, {16, 48, 162, 532}, {dias.begin(), dias.end()})};
  cria(WC_BUTTONW, kGrupoHorarios, kGrupo, kGbHorarios, {178, 30, 766, 540}, p);
  std::vector<std::string> horas;
  // One entry for each of the 48 keys schedule::ChaveHora gives for 0 to 47.
  for (int j = 0; j < 48; ++j) horas.push_back(schedule::ChaveHora(j));
  porNome_["lvHora"] = {montaListaMarcavel(kLvHora, {186, 48, 758, 532}, horas)};
  cria(WC_STATICW, kRotuloTipoAgenda, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kLblTipoAgenda, {8, 556, 120, 574}, p);
  const HWND tipo =
      cria(WC_COMBOBOXW, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, kCbTipoInstAg, {124, 552, 240, 640}, p);
  for (const char* t : kTiposAgenda) ::SendMessageW(tipo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Largo(t).c_str()));
  ::SendMessageW(tipo, CB_SETCURSEL, app::visao::kTipoAplicacao, 0);
  cria(WC_BUTTONW, kBotaoUsuarioRede, kBotao, kBtnConfigAutenticaUsuarioWindows, {248, 550, 400, 578}, p);
  cria(WC_BUTTONW, kBotaoInstalar, kBotao, kBtnInstalar, {560, 550, 766, 578}, p);
  // Same rectangle as Instalar and without WS_VISIBLE; mostraInstalar keeps exactly one of the two
  // visible.
  const HWND desinstalar =
      cria(WC_BUTTONW, kBotaoDesinstalar, WS_TABSTOP | BS_PUSHBUTTON, kBtnDesinstalar, {560, 550, 766, 578}, p);
  ::SetPropW(desinstalar, L"kova.oculto", reinterpret_cast<HANDLE>(1));
}

void TFKOVADownload::montaPaginaHistorico() {
  constexpr int p = kPaginaHistorico;
  constexpr DWORD kBotao = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  // Read-only, with the text limit lifted just below, so the history is bounded only by memory.
  cria(WC_EDITW, "",
       WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
       kMemoMsg, {10, 30, 764, 556}, p, WS_EX_CLIENTEDGE);
  ::SendMessageW(controle(kMemoMsg), EM_SETLIMITTEXT, 0, 0);
  porNome_["btnSalvaMsg"] = {cria(WC_BUTTONW, kBotaoSalvar, kBotao, kBtnSalvaMsg, {560, 562, 660, 590}, p)};
  porNome_["btnLimpaMsg"] = {cria(WC_BUTTONW, kBotaoLimpar, kBotao, kBtnLimpaMsg, {666, 562, 764, 590}, p)};
}

void TFKOVADownload::posiciona() {
  // The cached page brushes are dropped, since the tab body may be drawn differently at the new
  // dpi; fundoDaPagina rebuilds them on demand.
  for (auto& f : fundos_) f.pincel.reset();
  const UINT dpi = ::GetDpiForWindow(janela_);
  for (HFONT* f : {&fonte_, &fonteNegrito_}) ApagaFonte(*f);
  fonte_ = Fonte(dpi, 11, FW_NORMAL);
  fonteNegrito_ = Fonte(dpi, 11, FW_BOLD);
  // The client size is scaled first and then grown by the borders and caption for the same dpi;
  // for example 100 at 144 dpi becomes 150.
  RECT r{0, 0, Escala(kLarguraJanela, dpi), Escala(kAlturaJanela, dpi)};
  ::AdjustWindowRectExForDpi(&r, static_cast<DWORD>(::GetWindowLongPtrW(janela_, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(::GetWindowLongPtrW(janela_, GWL_EXSTYLE)), dpi);
  ::SetWindowPos(janela_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (const Item& i : itens_) {
    const RECT& a = i.area;
    ::SetWindowPos(i.hwnd, nullptr, Escala(a.left, dpi), Escala(a.top, dpi), Escala(a.right - a.left, dpi),
                   Escala(a.bottom - a.top, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    // Only pAguarde gets the bold font; every other control gets the regular one.
    const HFONT f = i.hwnd == controle(kPAguarde) ? fonteNegrito_ : fonte_;
    ::SendMessageW(i.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
  }
  const HWND l = controle(kLista);
  for (std::size_t c = 0; c < catalog::kColunasLista.size(); ++c) {
    const auto& col = catalog::kColunasLista[c];
    // Column widths are rescaled from the catalogue values, not from their current widths.
    ListView_SetColumnWidth(l, static_cast<int>(c), Escala(col.largura > 0 ? col.largura : col.maxima, dpi));
  }
}

void TFKOVADownload::mostraPagina(int pagina) {
  TabCtrl_SetCurSel(controle(kPageControl1), pagina);
  mostraControles();
}

bool TFKOVADownload::naTela(int pagina) const {
  const int atual = TabCtrl_GetCurSel(controle(kPageControl1));
  // A kTodas control is on screen whatever the tab.
  if (pagina == kTodas) return true;
  // A settings tab control is visible only while page 0 is shown and the inner tab is its own:
  // kAbaProxy needs inner tab 1.
  if (pagina >= kAbaConfiguracao)
    return atual == kPaginaAtualizacao && pagina - kAbaConfiguracao == TabCtrl_GetCurSel(controle(kRzPageControl1));
  return pagina == atual;
}

void TFKOVADownload::mostraControles() {
  for (const Item& i : itens_) {
    // The main tab control stays as it is, always visible.
    if (i.pagina == kTodas) continue;
    // Hidden controls of the page stay hidden (pAguarde, lblBaixando, chBeta).
    const bool oculto = ::GetPropW(i.hwnd, L"kova.oculto") != nullptr;
    ::ShowWindow(i.hwnd, naTela(i.pagina) && !oculto ? SW_SHOWNA : SW_HIDE);
  }
}

// A control its page shows or not, that the view keeps hidden for now.
void TFKOVADownload::oculta(int id, bool oculto) {
  const HWND h = controle(id);
  if (oculto)
    ::SetPropW(h, L"kova.oculto", reinterpret_cast<HANDLE>(1));
  else
    ::RemovePropW(h, L"kova.oculto");
  // A control not recorded in itens_ is only ever hidden.
  const auto i = std::find_if(itens_.begin(), itens_.end(), [h](const Item& i) { return i.hwnd == h; });
  ::ShowWindow(h, !oculto && i != itens_.end() && naTela(i->pagina) ? SW_SHOWNA : SW_HIDE);
}

// Labels, boxes and buttons on a page are drawn on the colour of the body of
// the tab control under them (the settings tabs' or the pages'), not on the
// window's: the body is drawn once into memory and its colour read there.
HBRUSH TFKOVADownload::fundoDaPagina(HWND h, HDC dc) {
  // Finds the control's page in itens_ to decide which tab body it stands on.
  const auto i = std::find_if(itens_.begin(), itens_.end(), [h](const Item& i) { return i.hwnd == h; });
  wchar_t classe[16] = {};
  ::GetClassNameW(h, classe, static_cast<int>(std::size(classe)));
  // Radio buttons draw their own background from the window's.
  const bool radio = (::GetWindowLongPtrW(h, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
  // nullptr lets trata fall through to DefWindowProcW for unknown controls, the main tab control,
  // radio buttons and edits.
  if (i == itens_.end() || i->pagina == kTodas || radio || ::lstrcmpiW(classe, WC_EDITW) == 0) return nullptr;
  const bool configuracao = i->pagina >= kAbaConfiguracao;
  // Index 1 caches the inner settings tabs' body, index 0 the main pages' body.
  FundoAbas& f = fundos_[configuracao ? 1 : 0];
  if (!f.pincel) {
    const HWND abas = controle(configuracao ? kRzPageControl1 : kPageControl1);
    RECT r;
    ::GetClientRect(abas, &r);
    const HDC tela = ::GetDC(abas);
    const HDC copia = ::CreateCompatibleDC(tela);
    // At least 1 x 1, so a tab control with an empty client area still gets a valid bitmap.
    const HBITMAP imagem = ::CreateCompatibleBitmap(tela, std::max<LONG>(r.right, 1), std::max<LONG>(r.bottom, 1));
    ::ReleaseDC(abas, tela);
    const HGDIOBJ antes = ::SelectObject(copia, imagem);
    ::SendMessageW(abas, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(copia), PRF_CLIENT | PRF_ERASEBKGND);
    // Near the bottom, in the middle: the body, below every tab.
    f.cor = ::GetPixel(copia, r.right / 2, std::max<LONG>(r.bottom - 4, 0));
    ::SelectObject(copia, antes);
    ::DeleteObject(imagem);
    ::DeleteDC(copia);
    // A failed read falls back to the button-face colour.
    if (f.cor == CLR_INVALID) f.cor = ::GetSysColor(COLOR_BTNFACE);
    f.pincel.reset(::CreateSolidBrush(f.cor));
  }
  ::SetBkColor(dc, f.cor);
  return f.pincel.get();
}

// --- helpers --------------------------------------------------------------------

std::string TFKOVADownload::texto(int id) const {
  const HWND h = controle(id);
  // One extra character for the terminator; the result is cut to the count actually copied.
  std::wstring t(static_cast<std::size_t>(::GetWindowTextLengthW(h)) + 1, L'\0');
  t.resize(static_cast<std::size_t>(::GetWindowTextW(h, t.data(), static_cast<int>(t.size()))));
  return Estreito(t);
}

void TFKOVADownload::defineTexto(int id, const std::string& texto) {
  ::SetWindowTextW(controle(id), Largo(texto).c_str());
}

bool TFKOVADownload::marcada(int id) const { return ::IsDlgButtonChecked(janela_, id) == BST_CHECKED; }

void TFKOVADownload::marca(int id, bool marcada) {
  ::CheckDlgButton(janela_, id, marcada ? BST_CHECKED : BST_UNCHECKED);
}

// --- lifecycle ------------------------------------------------------------------

void TFKOVADownload::FormCreate() {
  // Exceptions from here on are handled by the installed handler.
  tratador_->instala(errors::Tratamento::TrataExcecao);
  // These three start hidden whatever their page.
  for (int id : {kChBeta, kPAguarde, kLblBaixando}) oculta(id, true);
  ::SendMessageW(controle(kPro), PBM_SETRANGE32, 0, 100);
  // The schedule and proxy are loaded before doEstado copies estado_ into the controls; the
  // detection and command-line arguments come after, on top of that.
  agenda_->carrega();
  app::visao::LeProxi(estado_, dep_);
  doEstado();
  agenda_->detecta();
  agenda_->aplicaArgumentos();
  btnLimpaMsgClick();
  agenda_->MostraAgenda();
  HabilitaControles(true);
  // recusada_ is set only when no schedule starts installed, the configuration folder is not a
  // server one, and a moduloLiberado check exists and returns false.
  if (!agenda_->iniciaInstalada() && !EhServidor(dep_.pastaConfiguracao()) && dep_.moduloLiberado &&
      !dep_.moduloLiberado(*this))
    recusada_ = true;
}

void TFKOVADownload::executa() {
  // Centred on the monitor it opens on.
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ::GetMonitorInfoW(::MonitorFromWindow(janela_, MONITOR_DEFAULTTOPRIMARY), &mi);
  RECT r;
  ::GetWindowRect(janela_, &r);
  const RECT& a = mi.rcWork;
  ::SetWindowPos(janela_, nullptr, a.left + ((a.right - a.left) - (r.right - r.left)) / 2,
                 a.top + ((a.bottom - a.top) - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // Started hidden, the window waits for mostra, so FormShow waits too.
  if (!agenda_->iniciaOculta()) mostra();
  MSG m;
  while (!fim_ && ::GetMessageW(&m, nullptr, 0, 0) > 0) despacha(m);
}

void TFKOVADownload::despacha(MSG& m) {
  // The high bit of GetKeyState means Alt is down now.
  const bool altF12 = m.message == WM_SYSKEYDOWN && m.wParam == VK_F12 && (::GetKeyState(VK_MENU) & 0x8000);
  // Only when the key goes to this window or one of its controls.
  if (altF12 && (m.hwnd == janela_ || ::IsChild(janela_, m.hwnd))) {
    protegido([this] { alternaBeta(); });
    return;
  }
  // Enter in the day or hour list toggles the selected row's check, before IsDialogMessageW can
  // act on the key.
  if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN && janela_ &&
      (m.hwnd == controle(kLvSemana) || m.hwnd == controle(kLvHora))) {
    alternaMarca(m.hwnd);
    return;
  }
  // IsDialogMessageW gives the window Tab and arrow navigation between controls; other messages go
  // the normal way.
  if (!janela_ || !::IsDialogMessageW(janela_, &m)) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  // Not once the window is gone: its WM_QUIT must reach the main loop, and the
  // endpoint's pump would take it.
  if (atende_ && janela_) atende_();
}

void TFKOVADownload::mostra() {
  // Nothing is shown once the program has started to end.
  if (!janela_ || finalizando_) return;
  ::ShowWindow(janela_, ::IsIconic(janela_) ? SW_RESTORE : SW_SHOW);
  ::UpdateWindow(janela_);
  // The window may be shown many times, but FormShow runs only on the first.
  if (mostrada_) return;
  mostrada_ = true;
  protegido([this] { FormShow(); });
}

void TFKOVADownload::Abrir() {
  mostra();
  if (janela_) ::SetForegroundWindow(janela_);
}

void TFKOVADownload::FormShow() {
  ::SetWindowTextW(controle(kLblVrs), Largo(TituloVersao(dep_.versao)).c_str());
  config::Pastas pastas;
  // A bad value stops the reading; what was read before it still reaches the controls.
  try {
    pastas = app::visao::LeDownloadFtp(estado_, dep_);
  } catch (...) {
    doEstado();
    throw;
  }
  doEstado();
  aplicaPastas(pastas);
  // The default list is used when the catalogue fills nothing.
  if (!app::PreencheListaDoCatalogo(estado_, acoes_.buscaCatalogo)) app::PreencheListaPadrao(estado_.lista);
  atualizaLista();
}

void TFKOVADownload::FormActivate() {
  const auto data = platform::DataModificacao(dep_.arquivoProprio);
  // The caption changes only when the program's own file exists and its date could be read.
  if (!platform::ArquivoExiste(dep_.arquivoProprio) || !data) return;
  ::SetWindowTextW(janela_, Largo(TituloAtivado(dep_.versao, *data)).c_str());
}

bool TFKOVADownload::FormCloseQuery() {
  // Closing goes ahead without asking when the schedule is installed or no run is in progress.
  if (agenda_->instalada() || !estado_.EmUso) return true;
  // Asks yes or no with No as the default answer.
  const platform::Mensagem m{kEmUso, kTituloAtencao, platform::Icone::Pergunta, platform::Botoes::SimNao,
                             platform::Resposta::Nao};
  return caixaMensagem(m) == platform::Resposta::Sim;
}

void TFKOVADownload::FormClose() {
  // The schedule's fecha receives a callback that hides the window.
  agenda_->fecha([this] { ::ShowWindow(janela_, SW_HIDE); });
  // Control values go into estado_ before GravaConfiguracao writes them.
  paraEstado();
  app::visao::GravaConfiguracao(estado_, dep_);
}

// A failed write of the settings is shown and keeps the window open. During a
// run the window goes at once and the program ends when the run stops (before
// its next file).
void TFKOVADownload::fecha() {
  bool fecha = false;
  // If FormCloseQuery or FormClose throws, fecha stays false and the window stays open.
  protegido([&] {
    if (!FormCloseQuery()) return;
    FormClose();
    fecha = true;
  });
  // With the schedule in application mode the window only hides and the program keeps running in
  // the tray.
  if (!fecha || agenda_->modoAplicacao()) return;  // in the tray, the program goes on
  encerra();
}

// The program ends: at once when idle; during a run, when it ends (before its next file).
void TFKOVADownload::encerra() {
  // Idle: DestroyWindow leads to WM_DESTROY, which posts the quit.
  if (!estado_.EmUso) {
    ::DestroyWindow(janela_);
    return;
  }
  // Busy: executaOperacao destroys the window once the operation returns, and estado_.finalizar
  // asks the run to stop.
  finalizando_ = true;
  estado_.finalizar = true;
  ::ShowWindow(janela_, SW_HIDE);
  mostraBandeja(false);
}

void TFKOVADownload::Finalizar() {
  if (estado_.EmUso) {
    const platform::Mensagem m{kEmUso, kTituloAtencao, platform::Icone::Pergunta, platform::Botoes::SimNao,
                               platform::Resposta::Nao};
    if (caixaMensagem(m) != platform::Resposta::Sim) return;
  }
  // The settings are kept as a close keeps them; a window never shown has not read them.
  if (mostrada_)
    protegido([this] {
      paraEstado();
      app::visao::GravaConfiguracao(estado_, dep_);
    });
  encerra();
}

void TFKOVADownload::menuBandeja() {
  const HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, kMenuAbrir, Largo(app::visao::kMenuAbrir).c_str());
  ::AppendMenuW(menu, MF_STRING, kMenuFinalizar, Largo(app::visao::kMenuFinalizar).c_str());
  POINT p;
  ::GetCursorPos(&p);
  ::SetForegroundWindow(janela_);  // the menu closes when the user clicks elsewhere
  ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, p.x, p.y, 0, janela_, nullptr);
  ::PostMessageW(janela_, WM_NULL, 0, 0);
  ::DestroyMenu(menu);
}

void TFKOVADownload::FormDestroy() {
  // Called both from WM_DESTROY and from the destructor; the flag lets it run once.
  if (destruida_) return;
  destruida_ = true;
  protegido([this] { agenda_->destroi(); });
  // The history is saved with the time given by the injected clock.
  protegido([this] { schedule::SalvaHistorico(linhasHistorico(), dep_.pastaConfiguracao(), dep_.relogio->agora()); });
}

// --- settings -------------------------------------------------------------------

void TFKOVADownload::doEstado() {
  const auto& c = estado_.configuracao;
  const HWND uf = controle(kCboUF);
  // A stored state outside the list is shown and kept, not written back empty.
  LRESULT i = CB_ERR;
  const LRESULT n = ::SendMessageW(uf, CB_GETCOUNT, 0, 0);
  // TextoDoItem compares exactly, case included; the last matching row wins.
  for (LRESULT k = 0; k < n && !c.estado.empty(); ++k)
    if (TextoDoItem(uf, k) == c.estado) i = k;
  // A stored state missing from the list, for example "XX", is added as a new row and selected, so
  // paraEstado writes it back unchanged.
  if (i == CB_ERR && !c.estado.empty())
    i = ::SendMessageW(uf, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Largo(c.estado).c_str()));
  ::SendMessageW(uf, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  marca(kChPassivo, c.passivo);
  marca(kChAcelerador, c.acelerador);
  marca(kChDescomInstaladores, c.descompactaInstaladores);
  ::SendMessageW(controle(kCboServer), CB_SETCURSEL, c.servidor == 0 ? 0 : 1, 0);
  // The stored choice is checked without its click logic (a check by program sends no click).
  for (int i = 0; i < static_cast<int>(kOpcoesArquivosEm.size()); ++i) marca(kRbLocal + i, i == c.tipo);
  defineTexto(kEdProxyServer, estado_.proxy.servidor);
  defineTexto(kEdProxyPort, estado_.proxy.porta);
  defineTexto(kEdProxyusername, estado_.proxy.usuario);
  defineTexto(kEdPassword, estado_.proxy.senha);
  marca(kChFTP, estado_.proxy.ftp);
}

void TFKOVADownload::paraEstado() {
  auto& c = estado_.configuracao;
  // 0 when no choice is checked; otherwise the index of the checked one.
  c.tipo = 0;
  for (int i = 0; i < static_cast<int>(kOpcoesArquivosEm.size()); ++i)
    if (marcada(kRbLocal + i)) c.tipo = i;
  c.caminho = estado_.pasta;
  c.definicao = estado_.CAMINHO_ESQUEMA;
  c.estado = texto(kCboUF);
  c.passivo = marcada(kChPassivo);
  c.acelerador = marcada(kChAcelerador);
  c.descompactaInstaladores = marcada(kChDescomInstaladores);
  // No selection (CB_ERR, -1) is stored as 0.
  c.servidor = std::max<int>(0, static_cast<int>(::SendMessageW(controle(kCboServer), CB_GETCURSEL, 0, 0)));
  estado_.proxy = {texto(kEdProxyServer), texto(kEdProxyPort), texto(kEdProxyusername), texto(kEdPassword),
                   marcada(kChFTP)};
  estado_.beta = marcada(kChBeta);
}

config::Pastas TFKOVADownload::pastasMostradas() const { return {estado_.pasta, estado_.CAMINHO_ESQUEMA}; }

// The labels and estado_ are updated together, so pastasMostradas returns what is shown.
void TFKOVADownload::aplicaPastas(const config::Pastas& p) {
  defineTexto(kPasta, p.pasta);
  defineTexto(kCaminhoEsquema, p.CAMINHO_ESQUEMA);
  estado_.pasta = p.pasta;
  estado_.CAMINHO_ESQUEMA = p.CAMINHO_ESQUEMA;
}

namespace {

// The picker's caption and buttons, and the folder it opens at.
int CALLBACK AoAbrirSeletor(HWND h, UINT mensagem, LPARAM, LPARAM inicial) {
  // Only the initialisation message is handled; the callback always returns 0.
  if (mensagem != BFFM_INITIALIZED) return 0;
  ::SetWindowTextW(h, L"Selecione a Entidade ...");
  ::SetDlgItemTextW(h, IDOK, L"OK");
  ::SetDlgItemTextW(h, IDCANCEL, L"Cancela");
  // TRUE means lParam holds a path string, not an item id list.
  if (inicial) ::SendMessageW(h, BFFM_SETSELECTIONW, TRUE, inicial);
  return 0;
}

}  // namespace

// A folder tree rooted at the desktop.
std::optional<std::string> TFKOVADownload::escolhePasta(const std::string& inicial) {
  // COM is uninitialised below only when this call succeeded, so each successful call is balanced.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::wstring abrirEm = Largo(inicial);
  std::replace(abrirEm.begin(), abrirEm.end(), L'/', L'\\');  // the shell reads no other separator
  while (abrirEm.size() > 3 && abrirEm.back() == L'\\') abrirEm.pop_back();
  BROWSEINFOW bi{};
  bi.hwndOwner = janela_;
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  bi.lpfn = &AoAbrirSeletor;
  // An empty path gives no starting folder.
  bi.lParam = abrirEm.empty() ? 0 : reinterpret_cast<LPARAM>(abrirEm.c_str());
  PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&bi);
  std::optional<std::string> escolhida;
  wchar_t caminho[MAX_PATH] = {};
  // Cancelling, a choice outside the file system or an empty path returns nullopt.
  if (item && ::SHGetPathFromIDListW(item, caminho) && caminho[0]) {
    std::wstring c = caminho;
    // A chosen folder always ends with a backslash.
    if (c.back() != L'\\') c += L'\\';
    escolhida = Estreito(c);
  }
  ::CoTaskMemFree(item);
  if (SUCCEEDED(com)) ::CoUninitialize();
  return escolhida;
}

void TFKOVADownload::Button1Click() {
  const auto proxy = ProxyDoSistema(dep_);
  // Without a system proxy the fields keep what they hold.
  if (!proxy) return;
  defineTexto(kEdProxyServer, proxy->servidor);
  defineTexto(kEdProxyPort, proxy->porta);
}

void TFKOVADownload::alternaBeta() {
  // Each Alt+F12 flips the check box between hidden and shown, and it is left unchecked either
  // way.
  oculta(kChBeta, ::GetPropW(controle(kChBeta), L"kova.oculto") == nullptr);
  marca(kChBeta, false);
}

// --- busy / idle ----------------------------------------------------------------

void TFKOVADownload::HabilitaControles(bool idle) {
  // EmUso is what FormCloseQuery, encerra and Finalizar test.
  estado_.EmUso = !idle;
  cursorOcupado(!idle);
  // Queued messages and the list are served before the controls change state.
  processMessages();
  // Each name in kControlesDeOcupado may map to several controls, such as a group box and its
  // radio buttons.
  for (const char* nome : kControlesDeOcupado)
    if (const auto c = porNome_.find(nome); c != porNome_.end())
      for (HWND h : c->second) ::EnableWindow(h, idle);
  // A hidden Instalar or Desinstalar button keeps whatever state it has.
  for (int id : {kBtnInstalar, kBtnDesinstalar})
    if (!::GetPropW(controle(id), L"kova.oculto")) ::EnableWindow(controle(id), idle);
  agenda_->habilita(!idle);
  ::EnableWindow(controle(kBtnSair), TRUE);
  // The tray icon turns only while busy with the schedule installed; otherwise it shows the still
  // icon.
  animaBandeja(!idle && agenda_->instalada());
}

void TFKOVADownload::executaOperacao(const std::function<void()>& operacao) {
  ExecutaOperacao(*this, *tratador_, operacao);
  // An encerra during the operation only set finalizando_; the window goes now that the operation
  // is over.
  if (finalizando_) ::DestroyWindow(janela_);
}

// --- list -----------------------------------------------------------------------

// Only the cells and ticks that changed are written: a run ticks rows under the view.
void TFKOVADownload::atualizaLista() {
  const HWND l = controle(kLista);
  const auto& lista = estado_.lista;
  // sincronizando_ makes notifica ignore the LVN_ITEMCHANGED these writes cause.
  sincronizando_ = true;
  const std::size_t n = lista.Quantidade();
  // A change in row count rebuilds every row empty with redrawing off, and the mirror is reset to
  // match.
  if (n != linhasMostradas_.size()) {
    ::SendMessageW(l, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(l);
    linhasMostradas_.assign(n, {});
    for (std::size_t i = 0; i < n; ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.pszText = const_cast<wchar_t*>(L"");
      ListView_InsertItem(l, &item);
    }
    ::SendMessageW(l, WM_SETREDRAW, TRUE, 0);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const catalog::LinhaModulo& linha = lista[i];
    auto& mostrada = linhasMostradas_[i];
    // One mirrored string per column plus a last entry holding the tick as "1" or "0".
    mostrada.resize(catalog::kColunasLista.size() + 1);
    for (std::size_t c = 0; c < catalog::kColunasLista.size(); ++c) {
      // Column 0 shows the caption, and column c the subitem c - 1.
      std::wstring t = Largo(c == 0 ? linha.caption : linha.subitens[c - 1]);
      // A cell whose text is unchanged is skipped; after a rebuild, every cell differs from the
      // empty mirror and is written once.
      if (t == mostrada[c]) continue;
      ListView_SetItemText(l, static_cast<int>(i), static_cast<int>(c), t.data());
      mostrada[c] = std::move(t);
    }
    const std::wstring marca = linha.marcado ? L"1" : L"0";
    if (mostrada.back() != marca) {
      ListView_SetCheckState(l, static_cast<UINT>(i), linha.marcado);
      // Redrawn so that desenhaLinha applies the colours for the new tick.
      ListView_RedrawItems(l, static_cast<int>(i), static_cast<int>(i));
      mostrada.back() = marca;
    }
  }
  sincronizando_ = false;
}

LRESULT TFKOVADownload::desenhaLinha(NMLVCUSTOMDRAW& d) {
  switch (d.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      // Asks for a notification for each row.
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      const auto i = static_cast<std::size_t>(d.nmcd.dwItemSpec);
      // A row beyond estado_.lista keeps the default look.
      if (i >= estado_.lista.Quantidade()) return CDRF_DODEFAULT;
      const auto cores = estado_.lista.Cores(i);
      d.clrText = Rgb(cores.texto);
      d.clrTextBk = Rgb(cores.fundo);
      // CDRF_NEWFONT makes the list view use the colours set above.
      return CDRF_NEWFONT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

// --- history --------------------------------------------------------------------

void TFKOVADownload::btnLimpaMsgClick() {
  historico_.clear();
  defineTexto(kMemoMsg, "");
}

void TFKOVADownload::btnSalvaMsgClick() {
  std::wstring arquivo = Largo(kNomeSalvaHistorico);
  // The suggested name sits at the start of a 32768-character buffer the dialog fills.
  arquivo.resize(32768, L'\0');
  // The filter is a description and a pattern, each ended by a null character.
  const std::wstring filtro = Largo(kFiltroSalvaHistorico) + L'\0' + L"*.txt" + L'\0';
  const std::wstring titulo = Largo(kTituloSalvaHistorico);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = janela_;
  ofn.lpstrFilter = filtro.c_str();
  ofn.lpstrFile = arquivo.data();
  ofn.nMaxFile = static_cast<DWORD>(arquivo.size());
  ofn.lpstrTitle = titulo.c_str();
  ofn.lpstrDefExt = L"txt";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  if (!::GetSaveFileNameW(&ofn)) return;
  // Cut at the first null, which leaves only the chosen path.
  arquivo.resize(arquivo.find(L'\0'));
  schedule::GravaLinhas(std::filesystem::path(arquivo), linhasHistorico());
}

// --- UI port --------------------------------------------------------------------

// While the program ends nobody answers: the text goes to the history and the default button counts.
platform::Resposta TFKOVADownload::caixaMensagem(const platform::Mensagem& m) {
  if (!finalizando_) return MostraCaixa(m, janela_);
  // The question goes to the history, and the default answer is returned as if chosen.
  platform::SetMensagem(*this, m.texto, true);
  return m.padrao;
}

void TFKOVADownload::adicionaHistorico(const std::string& linha) {
  const HWND memo = controle(kMemoMsg);
  // Lines are joined by \r\n, with none before the first line.
  const std::wstring t = (historico_.empty() ? L"" : L"\r\n") + Largo(TextoDeCaixa(linha, "\r\n"));
  historico_.push_back(linha);
  const auto fim = static_cast<WPARAM>(::GetWindowTextLengthW(memo));
  ::SendMessageW(memo, EM_SETSEL, fim, static_cast<LPARAM>(fim));
  ::SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(t.c_str()));
}

void TFKOVADownload::defineStatus(const std::string& texto) { defineTexto(kLblStatus, texto); }

void TFKOVADownload::defineBaixando(const std::string& texto) {
  defineTexto(kLblBaixando, texto);
  // Hidden while the text is empty.
  oculta(kLblBaixando, texto.empty());
}

void TFKOVADownload::mostraAguarde(bool visivel) {
  const HWND a = controle(kPAguarde);
  oculta(kPAguarde, !visivel);
  // Brought to the top so it stands above the list it overlaps.
  if (visivel) ::SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::UpdateWindow(a);
}

void TFKOVADownload::defineProgresso(platform::Barra barra, std::int64_t posicao, std::int64_t maximo) {
  const HWND b = controle(barra == platform::Barra::Pro ? kPro : kProgressBar);
  // With no scale from EscalaBarra, the bar shows 0 of 100.
  const auto faixa = EscalaBarra(posicao, maximo);
  ::SendMessageW(b, PBM_SETRANGE32, 0, faixa ? faixa->maximo : 100);
  ::SendMessageW(b, PBM_SETPOS, static_cast<WPARAM>(faixa ? faixa->posicao : 0), 0);
}

void TFKOVADownload::processMessages() {
  // The list is refreshed before the queue is served.
  atualizaLista();
  MSG m;
  while (!fim_ && ::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    // The quit is taken here, so fim_ is what ends executa's loop.
    if (m.message == WM_QUIT) {
      fim_ = true;
      break;
    }
    despacha(m);
  }
}

void TFKOVADownload::cursorOcupado(bool ocupado) {
  // ocupado_ is what WM_SETCURSOR reads to keep the wait cursor.
  ocupado_ = ocupado;
  ::SetCursor(::LoadCursorW(nullptr, ocupado ? IDC_WAIT : IDC_ARROW));
}

// --- messages -------------------------------------------------------------------

LRESULT CALLBACK TFKOVADownload::Procedimento(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // WM_NCCREATE comes before CreateWindowExW returns, so janela_ is set as early as possible.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
    ::SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    static_cast<TFKOVADownload*>(cs->lpCreateParams)->janela_ = h;
  }
  auto* janela = reinterpret_cast<TFKOVADownload*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
  // Messages before WM_NCCREATE or after the user data is cleared get the default handling.
  if (!janela) return ::DefWindowProcW(h, msg, w, l);
  // Nothing may escape into the system's code: errors reach the handler in force.
  try {
    return janela->trata(h, msg, w, l);
  } catch (...) {
    errors::TrataExcecaoAtual(*janela->tratador_);
    return 0;
  }
}

LRESULT TFKOVADownload::trata(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_COMMAND:
      comando(LOWORD(w), HIWORD(w));
      return 0;
    case WM_NOTIFY:
      return notifica(*reinterpret_cast<const NMHDR*>(l));
    case WM_ACTIVATE:
      if (LOWORD(w) != WA_INACTIVE) protegido([this] { FormActivate(); });
      break;
    case WM_SETCURSOR:
      if (ocupado_) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_CTLCOLORSTATIC:
      // The wait panel gets its own yellow background and brush.
      if (reinterpret_cast<HWND>(l) == controle(kPAguarde)) {
        ::SetBkColor(reinterpret_cast<HDC>(w), kCorAguarde);
        return reinterpret_cast<LRESULT>(fundoAguarde_);
      }
      // Any other static uses the page background, like buttons do.
      [[fallthrough]];
    case WM_CTLCOLORBTN:
      if (const HBRUSH f = fundoDaPagina(reinterpret_cast<HWND>(l), reinterpret_cast<HDC>(w)))
        return reinterpret_cast<LRESULT>(f);
      break;
    case WM_DPICHANGED: {
      // Only the suggested position is used; posiciona works out the size for the new dpi.
      const RECT* r = reinterpret_cast<const RECT*>(l);
      ::SetWindowPos(janela_, nullptr, r->left, r->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      posiciona();
      return 0;
    }
    case WM_CLOSE:
      fecha();
      return 0;
    case WM_TIMER:
      if (w == kTimerAg)
        protegido([this] { agenda_->TimerAgTimer(estado_.EmUso, [this] { executaOperacao(acoes_.agendado); }); });
      if (w == kTimerAnimacao && !quadros_.empty()) {
        // The frame index cycles 0, 1, 2, 3 and back to 0.
        quadro_ = (quadro_ + 1) % quadros_.size();
        defineIconeBandeja(quadros_[quadro_]);
      }
      return 0;
    case kMensagemBandeja:
      if (l == WM_LBUTTONDBLCLK) protegido([this] { Abrir(); });
      if (l == WM_RBUTTONUP || l == WM_CONTEXTMENU) menuBandeja();
      return 0;
    // Timers and the tray icon go first, then FormDestroy; the object is unlinked and janela_
    // cleared before the quit is posted.
    case WM_DESTROY:
      ::KillTimer(h, kTimerAg);
      ::KillTimer(h, kTimerAnimacao);
      mostraBandeja(false);
      FormDestroy();
      ::SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      janela_ = nullptr;
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(h, msg, w, l);
}

void TFKOVADownload::comando(int id, int notificacao) {
  switch (id) {
    case kBTNVERIFICA:
      if (notificacao == BN_CLICKED) executaOperacao(acoes_.verifica);
      break;
    case kBTNDOWNLOAD:
      if (notificacao == BN_CLICKED) executaOperacao(acoes_.download);
      break;
    case kBtnSair:
      // Fechar posts WM_CLOSE, so it follows the same path as the close box.
      if (notificacao == BN_CLICKED) ::PostMessageW(janela_, WM_CLOSE, 0, 0);
      break;
    case kBtnSalvaMsg:
      if (notificacao == BN_CLICKED) protegido([this] { btnSalvaMsgClick(); });
      break;
    case kBtnLimpaMsg:
      if (notificacao == BN_CLICKED) protegido([this] { btnLimpaMsgClick(); });
      break;
    case kBtnInstalar:
      if (notificacao == BN_CLICKED) protegido([this] { agenda_->btnInstalarClick(); });
      break;
    case kBtnDesinstalar:
      if (notificacao == BN_CLICKED) protegido([this] { agenda_->btnDesinstalarClick(); });
      break;
    case kCbTipoInstAg:
      if (notificacao == CBN_SELCHANGE) protegido([this] { agenda_->cbTipoInstAgChange(); });
      break;
    case kBtnConfigAutenticaUsuarioWindows:
      if (notificacao == BN_CLICKED && acoes_.credenciais) protegido([this] { acoes_.credenciais(); });
      break;
    // Menu items are handled whatever the notification code.
    case kMenuAbrir:
      protegido([this] { Abrir(); });
      break;
    case kMenuFinalizar:
      protegido([this] { Finalizar(); });
      break;
    case kRbLocal:
    case kRbServidor:
    case kRbOutros:
      // id - kRbLocal gives the choice index 0, 1 or 2.
      if (notificacao == BN_CLICKED) protegido([this, id] { EscolheArquivosEm(id - kRbLocal, dep_, *this, *this); });
      break;
    case kButton1:
      if (notificacao == BN_CLICKED) protegido([this] { Button1Click(); });
      break;
    case kCboServer:
      if (notificacao == CBN_SELCHANGE)
        protegido([this] {
          EscolheServidor(estado_, static_cast<int>(::SendMessageW(controle(kCboServer), CB_GETCURSEL, 0, 0)));
        });
      break;
    default:
      break;
  }
}

LRESULT TFKOVADownload::notifica(const NMHDR& n) {
  // A tab change on either tab control shows the controls of the page now selected.
  if ((n.idFrom == kPageControl1 || n.idFrom == kRzPageControl1) && n.code == TCN_SELCHANGE) {
    mostraControles();
    return 0;
  }
  if ((n.idFrom == kLvSemana || n.idFrom == kLvHora) && n.code == LVN_ITEMCHANGED) {
    const auto& v = reinterpret_cast<const NMLISTVIEW&>(n);
    // Only changes to the check box state image count, not selection or focus changes.
    if ((v.uChanged & LVIF_STATE) && ((v.uNewState ^ v.uOldState) & LVIS_STATEIMAGEMASK))
      protegido([this] { agenda_->agendaAlterada(); });
    return 0;
  }
  if (n.idFrom != kLista) return 0;
  if (n.code == NM_CUSTOMDRAW) return desenhaLinha(*reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&n)));
  // Changes made by atualizaLista are ignored while sincronizando_ is set.
  if (n.code == LVN_ITEMCHANGED && !sincronizando_) {
    // A tick by the user: the row and its colours follow.
    const auto& v = reinterpret_cast<const NMLISTVIEW&>(n);
    const auto i = static_cast<std::size_t>(v.iItem);
    if (v.iItem < 0 || i >= estado_.lista.Quantidade() || !(v.uChanged & LVIF_STATE)) return 0;
    if (((v.uNewState ^ v.uOldState) & LVIS_STATEIMAGEMASK) == 0) return 0;
    const bool marcado = ListView_GetCheckState(n.hwndFrom, static_cast<UINT>(v.iItem)) != 0;
    estado_.lista[i].marcado = marcado;
    // The mirror follows the user's tick, so atualizaLista does not write it again.
    if (i < linhasMostradas_.size() && !linhasMostradas_[i].empty()) linhasMostradas_[i].back() = marcado ? L"1" : L"0";
    // Redrawn so the row's colours follow its new tick.
    ListView_RedrawItems(n.hwndFrom, v.iItem, v.iItem);
  }
  return 0;
}

// --- schedule page ----------------------------------------------------------------

void TFKOVADownload::alternaMarca(HWND lista) {
  const int i = ListView_GetNextItem(lista, -1, LVNI_SELECTED);
  // Nothing happens without a selected row or while the list is disabled.
  if (i < 0 || !::IsWindowEnabled(lista)) return;
  ListView_SetCheckState(lista, static_cast<UINT>(i), !ListView_GetCheckState(lista, static_cast<UINT>(i)));
}

bool TFKOVADownload::diaMarcado(int i) const {
  return ListView_GetCheckState(controle(kLvSemana), static_cast<UINT>(i)) != 0;
}
void TFKOVADownload::marcaDia(int i, bool marcado) {
  ListView_SetCheckState(controle(kLvSemana), static_cast<UINT>(i), marcado);
}
int TFKOVADownload::quantidadeHoras() const { return ListView_GetItemCount(controle(kLvHora)); }
std::string TFKOVADownload::legendaHora(int j) const {
  // Hour legends are read into 64 characters and longer ones are truncated.
  wchar_t t[64] = {};
  ListView_GetItemText(controle(kLvHora), j, 0, t, static_cast<int>(std::size(t)));
  return Estreito(t);
}
bool TFKOVADownload::horaMarcada(int j) const {
  return ListView_GetCheckState(controle(kLvHora), static_cast<UINT>(j)) != 0;
}
void TFKOVADownload::marcaHora(int j, bool marcado) {
  ListView_SetCheckState(controle(kLvHora), static_cast<UINT>(j), marcado);
}
int TFKOVADownload::tipoAgenda() const {
  return static_cast<int>(::SendMessageW(controle(kCbTipoInstAg), CB_GETCURSEL, 0, 0));
}
void TFKOVADownload::selecionaTipoAgenda(int tipo) {
  ::SendMessageW(controle(kCbTipoInstAg), CB_SETCURSEL, static_cast<WPARAM>(tipo), 0);
}
void TFKOVADownload::habilitaTipoAgenda(bool habilitado) { ::EnableWindow(controle(kCbTipoInstAg), habilitado); }

void TFKOVADownload::mostraInstalar(bool instalar) {
  oculta(kBtnInstalar, !instalar);
  oculta(kBtnDesinstalar, instalar);
}

void TFKOVADownload::habilitaCredenciais(bool habilitado, bool foco) {
  const HWND b = controle(kBtnConfigAutenticaUsuarioWindows);
  ::EnableWindow(b, habilitado);
  if (foco && habilitado) ::SetFocus(b);
}

void TFKOVADownload::ligaTimerAgenda(bool ligado) {
  if (ligado)
    ::SetTimer(janela_, kTimerAg, 60000, nullptr);
  else
    ::KillTimer(janela_, kTimerAg);
}

// --- tray -------------------------------------------------------------------------

// The tray icon of this window, with what `campos` will change.
NOTIFYICONDATAW TFKOVADownload::dadosBandeja(UINT campos) const {
  NOTIFYICONDATAW d{};
  d.cbSize = sizeof d;
  d.hWnd = janela_;
  d.uID = kIdBandeja;
  d.uFlags = campos;
  return d;
}

void TFKOVADownload::mostraBandeja(bool visivel) {
  // Does nothing if the icon is already in the requested state or the window is gone.
  if (visivel == bandeja_ || !janela_) return;
  NOTIFYICONDATAW d = dadosBandeja(0);
  if (!visivel) {
    ::Shell_NotifyIconW(NIM_DELETE, &d);
    bandeja_ = false;
    return;
  }
  // Loaded once at the small-icon size and reused for later shows and for the idle icon.
  if (!icone_)
    icone_ = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
  d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  d.uCallbackMessage = kMensagemBandeja;
  d.hIcon = icone_;
  ::lstrcpynW(d.szTip, Largo(kDicaBandeja).c_str(), static_cast<int>(std::size(d.szTip)));
  // bandeja_ records whether the shell accepted the icon.
  bandeja_ = ::Shell_NotifyIconW(NIM_ADD, &d) != FALSE;
}

void TFKOVADownload::defineIconeBandeja(HICON icone) {
  // Without a tray icon there is nothing to change.
  if (!bandeja_) return;
  NOTIFYICONDATAW d = dadosBandeja(NIF_ICON);
  d.hIcon = icone;
  ::Shell_NotifyIconW(NIM_MODIFY, &d);
}

// Idle: the first icon again.
void TFKOVADownload::animaBandeja(bool animar) {
  if (!janela_) return;
  if (!animar) {
    ::KillTimer(janela_, kTimerAnimacao);
    quadro_ = 0;
    defineIconeBandeja(icone_);
    return;
  }
  // The four frames are built once and destroyed in the destructor; at 250 ms each, the arc makes
  // a full turn every second.
  if (quadros_.empty())
    for (int q = 0; q < kQuadrosBandeja; ++q) quadros_.push_back(IconeAnimado(q));
  ::SetTimer(janela_, kTimerAnimacao, 250, nullptr);
}

// A balloon of a hidden tray icon is not seen: the history has the text.
void TFKOVADownload::mostraBalao(const std::string& texto) {
  // Only a visible tray icon can show a balloon.
  if (!bandeja_) return;
  NOTIFYICONDATAW d = dadosBandeja(NIF_INFO);
  d.dwInfoFlags = NIIF_INFO;
  ::lstrcpynW(d.szInfo, Largo(TextoDeCaixa(texto, "\n")).c_str(), static_cast<int>(std::size(d.szInfo)));
  ::lstrcpynW(d.szInfoTitle, Largo(kTituloBalao).c_str(), static_cast<int>(std::size(d.szInfoTitle)));
  ::Shell_NotifyIconW(NIM_MODIFY, &d);
}

}  // namespace kova::win

// What only the Windows implementations of the ports do, checked against the
// system itself (this file is built for Windows only).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "errors/erro.h"
#include "pe/gera_pe.h"
#include "platform/arquivos.h"
#include "platform/cliente_firebird.h"
#include "platform/escrita_segura.h"
#include "platform/ipc.h"
#include "platform/processo.h"
#include "platform/protecao.h"
#include "platform/proxy_sessao.h"
#include "platform/trava.h"
#include "platform/versao_pe.h"
#include "platform/windows/registro.h"
#include "platform/windows/sistema.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace kova::platform;
using kova::testes::PastaTemp;

namespace {

// The version as GetFileVersionInfoW and VerQueryValueW read it; "0" without one.
std::string VersaoDoSistema(const fs::path& arquivo) {
  DWORD lixo = 0;
  const DWORD n = ::GetFileVersionInfoSizeW(arquivo.c_str(), &lixo);
  if (n == 0) return "0";
  std::vector<unsigned char> dados(n);
  VS_FIXEDFILEINFO* fixo = nullptr;
  UINT tamanho = 0;
  if (!::GetFileVersionInfoW(arquivo.c_str(), 0, n, dados.data()) ||
      !::VerQueryValueW(dados.data(), L"\\", reinterpret_cast<void**>(&fixo), &tamanho) || !fixo)
    return "0";
  return VersaoPE{fixo->dwFileVersionMS, fixo->dwFileVersionLS}.texto();
}

// The accounts with an allowed entry in the file's DACL, as SID strings.
std::vector<std::string> ContasComAcesso(const fs::path& arquivo, bool* protegida) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  std::vector<std::string> contas;
  if (::GetNamedSecurityInfoW(arquivo.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &sd) != ERROR_SUCCESS)
    return contas;
  SECURITY_DESCRIPTOR_CONTROL controle = 0;
  DWORD revisao = 0;
  ::GetSecurityDescriptorControl(sd, &controle, &revisao);
  *protegida = (controle & SE_DACL_PROTECTED) != 0;
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    if (!::GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    char* sid = nullptr;
    if (::ConvertSidToStringSidA(&ace->SidStart, &sid)) {
      contas.emplace_back(sid);
      ::LocalFree(sid);
    }
  }
  ::LocalFree(sd);
  return contas;
}

std::string Le(const fs::path& p) { return PastaTemp::le(p); }

// Replaces a path's DACL with one in SDDL, nothing inherited.
void DefineDacl(const fs::path& p, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr));
  BOOL presente = FALSE, padrao = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(sd, &presente, &dacl, &padrao));
  const DWORD erro = ::SetNamedSecurityInfoW(const_cast<wchar_t*>(p.c_str()), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, dacl, nullptr);
  ::LocalFree(sd);
  ASSERT_EQ(erro, static_cast<DWORD>(ERROR_SUCCESS));
}

// Wine's ntdll exports its version; Windows' does not.
bool SobWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

}  // namespace

// Our own reader and the system's agree on every generated image and on the
// version resource that windres writes into renovador.exe.
TEST(VersaoWindows, LeitorProprioConcordaComOSistema) {
  PastaTemp t;
  int i = 0;
  for (const char* versao : {"8.21.14.418", "0.0.0.1", "65535.65535.65535.65535", "1.0.0.0"}) {
    for (bool pe32plus : {false, true}) {
      const fs::path arquivo = t / ("m" + std::to_string(i++) + ".exe");
      kova::ferramentas::GravaPE(arquivo, kova::ferramentas::VersaoDeTexto(versao), pe32plus);
      EXPECT_EQ(VersaoDoSistema(arquivo), versao) << arquivo.string();
      EXPECT_EQ(LeVersaoPE(arquivo).value_or(VersaoPE{}).texto(), versao) << arquivo.string();
    }
  }
  kova::ferramentas::GravaPE(t / "sem.exe", std::nullopt);
  EXPECT_EQ(VersaoDoSistema(t / "sem.exe"), "0");
  EXPECT_FALSE(LeVersaoPE(t / "sem.exe"));

  const char* binarios = std::getenv("KOVA_BINARY_DIR");
  ASSERT_NE(binarios, nullptr);
  const fs::path renovador = fs::path(binarios) / "src" / "win" / "renovador.exe";
  ASSERT_TRUE(fs::exists(renovador)) << renovador.string();
  EXPECT_EQ(VersaoDoSistema(renovador), LeVersaoPE(renovador).value_or(VersaoPE{}).texto());
  EXPECT_NE(VersaoDoSistema(renovador), "0");
}

// Names are compared without case by the system and come back as spelled in
// the folder; only plain names of the folder are looked up.
TEST(ArquivosWindows, ProcuraSemCaixaPeloSistema) {
  PastaTemp t;
  t.escreve("PACOTES.EXE", "a");
  t.escreve("dentro/a.txt", "");
  EXPECT_EQ(ProcuraSemCaixa(t.caminho(), "pacotes.exe"), t / "PACOTES.EXE");
  EXPECT_FALSE(ProcuraSemCaixa(t.caminho(), "falta.exe"));
  for (const char* fora :
       {"../PACOTES.EXE", "dentro\\a.txt", "dentro/a.txt", "c:PACOTES.EXE", "..", "", "PACOTES.EXE."})
    EXPECT_FALSE(ProcuraSemCaixa(t / "dentro", fora)) << fora;
}

// Names Windows would take for something else never reach the system.
TEST(EscritaWindows, NomesQueOWindowsTrocariaSaoRecusados) {
  PastaTemp t;
  const Pasta p(t.caminho());
  for (const char* nome :
       {"CON", "nul.txt", "COM1", "lpt9.dll", "a.exe.", "a.exe ", "a.txt:fluxo", "c:x", "a\\b", "a*b", "CONOUT$"}) {
    SCOPED_TRACE(nome);
    EXPECT_THROW(GravaArquivo(p, nome, "x", kModoArquivo), kova::errors::Erro);
    EXPECT_THROW(LeArquivo(p, nome, 10), kova::errors::Erro);
  }
  GravaArquivo(p, "console.txt", "ok", kModoArquivo);  // only the whole device name counts
  EXPECT_EQ(Le(t / "console.txt"), "ok");
}

// A folder junction or file link is never followed: not opened as a folder,
// not read, not replaced; removing the entry removes the link, not its target.
TEST(EscritaWindows, LinksNaoSaoSeguidos) {
  // Wine reports the Unix symbolic links it makes as plain entries, not as
  // reparse points, so only Windows can show the refusals.
  if (SobWine()) GTEST_SKIP() << "links do Wine não aparecem como pontos de nova análise";
  PastaTemp t, fora;
  fora.escreve("alvo.txt", "de fora");
  if (!::CreateSymbolicLinkW((t / "sub").c_str(), fora.caminho().c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
      !::CreateSymbolicLinkW((t / "link.txt").c_str(), (fora / "alvo.txt").c_str(), 0))
    GTEST_SKIP() << "links não podem ser criados aqui: " << ::GetLastError();
  const Pasta p(t.caminho());
  EXPECT_THROW(p.Sub("sub", false), kova::errors::Erro);
  EXPECT_THROW(p.Sub("sub/novo", true), kova::errors::Erro);
  EXPECT_THROW(LeArquivo(p, "link.txt", 100), kova::errors::Erro);
  EXPECT_THROW(GravaArquivo(p, "link.txt", "novo", kModoArquivo), kova::errors::Erro);
  EXPECT_TRUE(ApagaEntrada(p, "link.txt"));
  EXPECT_TRUE(ApagaEntrada(p, "sub"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(t / "sub")));
  EXPECT_EQ(Le(fora / "alvo.txt"), "de fora");
}

// Files that may hold passwords get their own DACL: nothing inherited, full
// control for Administrators, SYSTEM and the running account, no entry for
// everyone or the machine's users. (Wine keeps only part of a DACL: there the
// check is that no one else is let in.)
TEST(EscritaWindows, ArquivoPrivadoFechadoAOutrasContas) {
  PastaTemp t;
  GravaArquivo(Pasta(t.caminho()), "proxi.txt", "senha", kModoPrivado);
  bool protegida = false;
  const auto contas = ContasComAcesso(t / "proxi.txt", &protegida);
  EXPECT_FALSE(contas.empty());
  for (const char* outra : {"S-1-1-0", "S-1-5-11", "S-1-5-32-545"})  // Everyone, Authenticated Users, Users
    EXPECT_EQ(std::count(contas.begin(), contas.end(), outra), 0) << outra;
  for (const auto& c : contas) EXPECT_TRUE(c == "S-1-5-32-544" || c == "S-1-5-18" || c.starts_with("S-1-5-21-")) << c;
  EXPECT_EQ(Le(t / "proxi.txt"), "senha");
}

// One holder at a time: a second handle on the same file is refused until the
// first lets go.
TEST(TravaWindows, UmDonoPorVez) {
  PastaTemp t;
  auto primeira = TravaArquivo::Tenta(t / "renovador.trava");
  ASSERT_TRUE(primeira);
  EXPECT_FALSE(TravaArquivo::Tenta(t / "renovador.trava"));
  primeira.reset();
  EXPECT_TRUE(TravaArquivo::Tenta(t / "renovador.trava"));
}

// A quit posted while an endpoint's messages are served stays for the
// program's own loop, with its exit code.
TEST(MensagensWindows, SaidaFicaParaOLacoDoPrograma) {
  Endpoint janela("KovaTesteSaida", [](const MensagemJanela&) { return std::int64_t{0}; });
  for (const auto& atende : std::vector<std::function<void()>>{
           [&] { janela.Atende(); }, [] { AtendeMensagens(std::chrono::milliseconds(50)); }}) {
    ::PostQuitMessage(7);
    atende();
    MSG m;
    ASSERT_TRUE(::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 7u);
  }
}

// The child's output through a pipe, whatever its size, its exit code, and
// arguments that reach it as they were given.
TEST(ProcessoWindows, CapturaSaidaEArgumentos) {
  const auto r = ExecutaCapturando({"cmd.exe", "/c", "echo um& echo dois& exit 7"});
  ASSERT_TRUE(r.iniciado);
  EXPECT_TRUE(r.termino.normal);
  EXPECT_EQ(r.termino.codigo, 7);
  EXPECT_NE(r.saida.find("um"), std::string::npos);
  EXPECT_NE(r.saida.find("dois"), std::string::npos);

  PastaTemp t;
  t.escreve("grande.txt", std::string(300000, 'x'));
  const auto grande = ExecutaCapturando({"cmd.exe", "/c", "type grande.txt"}, t.caminho().string());
  EXPECT_EQ(grande.saida.size(), 300000u);

  for (const std::string arg : {"com espaço", "aspas \"dentro\"", "barra\\", "\\\\servidor\\pasta\\", ""}) {
    const auto linha = MontaLinhaComando({"programa.exe", arg, "fim"});
    EXPECT_EQ(DivideLinhaComando(linha), (std::vector<std::string>{"programa.exe", arg, "fim"})) << linha;
  }
  EXPECT_FALSE(IniciaProcesso({"nao-existe-kova.exe"}).iniciado());
}

// The process list shows this program with its path, and a child started
// here can be ended.
TEST(ProcessoWindows, ListaETerminaProcessos) {
  bool achou = false;
  for (const auto& p : ListaProcessos()) achou = achou || p.pid == ProcessoAtual();
  EXPECT_TRUE(achou);
  Processo filho = IniciaProcesso({"cmd.exe", "/c", "ping -n 30 127.0.0.1 >NUL"});
  ASSERT_TRUE(filho.iniciado());
  EXPECT_TRUE(MataProcesso(filho.pid()));
  EXPECT_EQ(filho.Espera().codigo, 1);
}

// Narrow text is UTF-8 in paths as everywhere else: a name with accents and
// one outside the Basic Multilingual Plane reach the disk as they are spelled,
// come back the same, and malformed UTF-8 is refused.
TEST(CaminhosWindows, TextoEstreitoEUtf8) {
  PastaTemp t;
  for (const std::string nome : {"Relatório de produção.txt", "ação €.txt", "\xF0\x9F\x93\x84 nota.txt"}) {
    const fs::path p = t.caminho() / nome;
    EXPECT_EQ(p.filename().wstring(), windows::Largo(nome)) << nome;
    EXPECT_EQ(p.filename().string(), nome);
    GravaArquivo(Pasta(t.caminho()), nome, "x", kModoArquivo);
    WIN32_FIND_DATAW d{};
    const HANDLE busca = ::FindFirstFileW((t.caminho().wstring() + L"\\" + windows::Largo(nome)).c_str(), &d);
    ASSERT_NE(busca, INVALID_HANDLE_VALUE) << nome;
    ::FindClose(busca);
    EXPECT_EQ(windows::Estreito(d.cFileName), nome);
  }
  std::vector<std::string> listados;
  for (const auto& e : fs::directory_iterator(t.caminho())) listados.push_back(e.path().filename().string());
  std::sort(listados.begin(), listados.end());
  EXPECT_EQ(listados,
            (std::vector<std::string>{"Relatório de produção.txt", "ação €.txt", "\xF0\x9F\x93\x84 nota.txt"}));
  EXPECT_THROW(fs::path(std::string("a\xC3")).wstring(), fs::filesystem_error);
  EXPECT_THROW(fs::path(std::string("\xC0\xAF")).wstring(), fs::filesystem_error);
}

// What an elevated run trusts: a folder everyone may write into is
// named, with the account and the icacls line that closes it; one where they
// only read and run passes, and so does a path that does not exist.
TEST(ProtecaoWindows, EscritaDeOutraContaENomeada) {
  PastaTemp t;
  const fs::path aberta = t / "aberta", fechada = t / "fechada";
  fs::create_directories(aberta);
  fs::create_directories(fechada);
  DefineDacl(aberta, L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1301bf;;;WD)");
  DefineDacl(fechada, L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;WD)");
  bool protegida = false;
  const auto contas = ContasComAcesso(aberta, &protegida);
  if (std::find(contas.begin(), contas.end(), "S-1-1-0") == contas.end())
    GTEST_SKIP() << "o sistema de arquivos não guardou a lista de acesso";
  const auto motivo = AlteravelPorOutraConta(aberta);
  ASSERT_TRUE(motivo);
  EXPECT_NE(motivo->find("A pasta " + aberta.string()), std::string::npos) << *motivo;
  EXPECT_NE(motivo->find("S-1-1-0"), std::string::npos) << *motivo;
  EXPECT_NE(motivo->find("/inheritance:d /grant:r *S-1-1-0:(OI)(CI)RX"), std::string::npos) << *motivo;
  EXPECT_FALSE(AlteravelPorOutraConta(fechada)) << *AlteravelPorOutraConta(fechada);
  EXPECT_FALSE(AlteravelPorOutraConta(t / "nao-existe"));
}

// fbclient.dll: beside the program first, then %SystemRoot%\System32.
TEST(ClienteFirebirdWindows, ProcuradoNaPastaDoProgramaDepoisNoSistema) {
  PastaTemp raiz;
  const std::string antes = std::getenv("SystemRoot") ? std::getenv("SystemRoot") : "";
  _wputenv_s(L"SystemRoot", raiz.caminho().c_str());
  EXPECT_FALSE(ProcuraClienteFirebird());
  raiz.escreve("System32/fbclient.dll", "x");
  EXPECT_EQ(ProcuraClienteFirebird().value_or(""), raiz / "System32" / "fbclient.dll");

  wchar_t proprio[MAX_PATH];
  ::GetModuleFileNameW(nullptr, proprio, MAX_PATH);
  const fs::path aoLado = fs::path(proprio).parent_path() / "fbclient.dll";
  { std::ofstream(aoLado) << "x"; }
  EXPECT_EQ(ProcuraClienteFirebird().value_or(""), aoLado);
  fs::remove(aoLado);
  _putenv_s("SystemRoot", antes.c_str());
}

// The user's "Internet Settings" as the "?" button reads them; the values are
// put back as they were.
TEST(ProxyWindows, ConfiguracaoDeInternetDoUsuario) {
  const std::string chave = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  const bool havia = windows::ValorExiste(chave, "ProxyEnable");
  const unsigned long ligado = havia ? windows::LeDword(chave, "ProxyEnable") : 0;
  const auto servidor = windows::LeTexto(chave, "ProxyServer");
  struct Devolve {
    std::function<void()> f;
    ~Devolve() { f(); }
  } devolve{[&] {
    havia ? windows::GravaDword(chave, "ProxyEnable", ligado) : windows::ApagaValor(chave, "ProxyEnable");
    servidor ? windows::GravaValor(chave, "ProxyServer", *servidor) : windows::ApagaValor(chave, "ProxyServer");
  }};
  const AmbienteFixo ambiente(std::map<std::string, std::string>{{"http_proxy", "http://ignorado:1"}});

  windows::ApagaValor(chave, "ProxyEnable");
  windows::GravaValor(chave, "ProxyServer", "proxy.local:3128");
  EXPECT_THROW(ProxyDaSessao(ambiente), kova::errors::Erro) << "sem ProxyEnable o registro acusa o erro";

  const struct {
    unsigned long ligado;
    const char* servidor;
    std::optional<std::string> esperado;
  } casos[] = {
      {0, "proxy.local:3128", std::nullopt},
      {1, "proxy.local:3128", "proxy.local:3128"},
      {1, "ftp=f:21;http=h.local:8080;https=s:443", "h.local:8080"},
      {1, "ftp=f:21", ""},
  };
  for (const auto& c : casos) {
    windows::GravaDword(chave, "ProxyEnable", c.ligado);
    windows::GravaValor(chave, "ProxyServer", c.servidor);
    EXPECT_EQ(ProxyDaSessao(ambiente), c.esperado) << c.ligado << " " << c.servidor;
  }
}

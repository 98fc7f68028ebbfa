#include "platform/protecao.h"

#include <memory>
#include <vector>

#include "platform/windows/sistema.h"

namespace kova::platform {

namespace {

constexpr std::wstring_view kAdministradores = L"S-1-5-32-544";
constexpr std::wstring_view kSistema = L"S-1-5-18";
constexpr std::wstring_view kInstaladorConfiavel = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// Rights that change a file or what a folder holds, its ACL or its owner.
constexpr ACCESS_MASK kEscrita = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                 WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

struct LiberaLocal {
  void operator()(void* p) const { ::LocalFree(p); }
};

std::wstring TextoSid(PSID sid) {
  wchar_t* texto = nullptr;
  if (!sid || !::ConvertSidToStringSidW(sid, &texto)) return L"?";
  std::unique_ptr<wchar_t, LiberaLocal> dono(texto);
  return texto;
}

// "BUILTIN\Users (S-1-5-32-545)", or the SID alone when the system has no name.
std::string NomeConta(PSID sid) {
  wchar_t nome[256], dominio[256];
  DWORD n = 256, d = 256;
  SID_NAME_USE uso{};
  const std::string texto = windows::Estreito(TextoSid(sid));
  if (!::LookupAccountSidW(nullptr, sid, nome, &n, dominio, &d, &uso)) return texto;
  const std::wstring conta = d > 0 && dominio[0] ? std::wstring(dominio) + L"\\" + nome : std::wstring(nome);
  return windows::Estreito(conta) + " (" + texto + ")";
}

bool Confiavel(PSID sid) {
  const std::wstring texto = TextoSid(sid);
  return texto == kAdministradores || texto == kSistema || texto == kInstaladorConfiavel ||
         texto == windows::ContaDoProcesso();
}

std::string Aspas(const std::filesystem::path& p) { return "\"" + windows::Estreito(p.native()) + "\""; }

}  // namespace

// An elevated token (an administrator past the consent prompt) or the system's
// own account, which services run as.
bool ComDireitosDeAdministrador() {
  HANDLE t = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &t)) return false;
  windows::Handle token(t);
  TOKEN_ELEVATION elevacao{};
  DWORD n = 0;
  const bool elevado = ::GetTokenInformation(token.get(), TokenElevation, &elevacao, sizeof elevacao, &n) &&
                       elevacao.TokenIsElevated != 0;
  return elevado || windows::ContaDoProcesso() == kSistema;
}

// The owner and every entry of the DACL that lets an account write, besides
// Administrators, SYSTEM, TrustedInstaller and the account running the updater.
std::optional<std::string> AlteravelPorOutraConta(const std::filesystem::path& caminho) {
  const DWORD atributos = ::GetFileAttributesW(caminho.c_str());
  if (atributos == INVALID_FILE_ATTRIBUTES) {
    const DWORD erro = ::GetLastError();
    if (erro == ERROR_FILE_NOT_FOUND || erro == ERROR_PATH_NOT_FOUND) return std::nullopt;
    return "O caminho " + windows::Estreito(caminho.native()) + " não pode ser verificado: " + windows::TextoErro(erro);
  }
  const bool pasta = (atributos & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const std::string nome = (pasta ? "A pasta " : "O arquivo ") + windows::Estreito(caminho.native());
  PSID dono = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  const DWORD erro =
      ::GetNamedSecurityInfoW(caminho.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &dono, nullptr, &dacl, nullptr, &sd);
  if (erro != ERROR_SUCCESS) return nome + " não pode ter as permissões verificadas: " + windows::TextoErro(erro);
  std::unique_ptr<void, LiberaLocal> libera(sd);

  std::string achado, correcao;
  if (!Confiavel(dono)) {
    achado = "dono " + NomeConta(dono);
    correcao = "icacls " + Aspas(caminho) + " /setowner *S-1-5-32-544";
  }
  std::vector<std::wstring> escritores;
  std::string contas;
  if (!dacl) contas = "todos (sem lista de acesso)";
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    ACE_HEADER* cabecalho = nullptr;
    if (!::GetAce(dacl, i, reinterpret_cast<void**>(&cabecalho)) || cabecalho->AceType != ACCESS_ALLOWED_ACE_TYPE ||
        (cabecalho->AceFlags & INHERIT_ONLY_ACE) != 0)
      continue;
    auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(cabecalho);
    PSID sid = &ace->SidStart;
    if ((ace->Mask & kEscrita) == 0 || Confiavel(sid)) continue;
    const std::wstring texto = TextoSid(sid);
    bool repetido = false;
    for (const auto& e : escritores) repetido = repetido || e == texto;
    if (repetido) continue;
    escritores.push_back(texto);
    contas += (contas.empty() ? "" : ", ") + NomeConta(sid);
  }
  if (!contas.empty()) {
    achado += (achado.empty() ? "" : "; ") + std::string("escrita para ") + contas;
    // Read and run stay for whoever had them; inherited entries become the
    // object's own first, so that they can be replaced.
    // A missing list lets everyone in: the inherited one replaces it.
    std::string concede = dacl ? " /inheritance:d" : " /reset";
    for (const auto& e : escritores) concede += " /grant:r *" + windows::Estreito(e) + (pasta ? ":(OI)(CI)RX" : ":RX");
    correcao += (correcao.empty() ? "" : " & ") + std::string("icacls ") + Aspas(caminho) + concede;
  }
  if (achado.empty()) return std::nullopt;
  return nome + " (" + achado + ") pode ser " + (pasta ? "alterada" : "alterado") +
         " por outras contas. Corrija com: " + correcao;
}

}  // namespace kova::platform

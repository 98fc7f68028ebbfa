#include "platform/arquivos.h"

#include <system_error>

#include "platform/relogio.h"
#include "platform/windows/sistema.h"

namespace kova::platform {

namespace fs = std::filesystem;

// Windows compares names without case itself; the entry comes back spelled as
// it is in the folder.
std::optional<fs::path> ProcuraSemCaixa(const fs::path& pasta, const std::string& nome) {
  if (!windows::NomeAceito(nome)) return std::nullopt;
  WIN32_FIND_DATAW d{};
  const HANDLE busca = ::FindFirstFileW((pasta / nome).c_str(), &d);
  if (busca == INVALID_HANDLE_VALUE) return std::nullopt;
  ::FindClose(busca);
  return pasta / d.cFileName;
}

std::optional<DataHora> DataModificacao(const fs::path& p) {
  WIN32_FILE_ATTRIBUTE_DATA d{};
  if (!::GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &d)) return std::nullopt;
  int ms = 0;
  const std::int64_t s = windows::SegundosDe(d.ftLastWriteTime, &ms);
  return DataHoraLocal(s, ms);
}

// Read access for another account than Administrators, SYSTEM and the one
// running the updater (a missing DACL lets everyone in).
bool LegivelPorOutros(const fs::path& p) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ArquivoExiste(p) || ::GetNamedSecurityInfoW(p.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                                   nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS)
    return false;
  const std::wstring propria = windows::ContaDoProcesso();
  bool outros = dacl == nullptr;
  for (DWORD i = 0; dacl && i < dacl->AceCount && !outros; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    if (!::GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
        (ace->Mask & (FILE_READ_DATA | GENERIC_READ | GENERIC_ALL)) == 0)
      continue;
    wchar_t* sid = nullptr;
    if (!::ConvertSidToStringSidW(&ace->SidStart, &sid)) continue;
    const std::wstring conta(sid);
    ::LocalFree(sid);
    outros = conta != L"S-1-5-32-544" && conta != L"S-1-5-18" && conta != propria;
  }
  ::LocalFree(sd);
  return outros;
}

fs::path ExecutavelAtual() {
  std::wstring caminho(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, caminho.data(), static_cast<DWORD>(caminho.size()));
    if (n == 0) return {};
    if (n < caminho.size()) return fs::path(caminho.substr(0, n));
    caminho.resize(caminho.size() * 2);
  }
}

std::string PastaExecutavel() { return ExecutavelAtual().parent_path().string() + "\\"; }

// Windows has no owner group to hand the file to: the folder's ACL decides.
void EntregaArquivo(const fs::path&, const std::string&) {}

}  // namespace kova::platform

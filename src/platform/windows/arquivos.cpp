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

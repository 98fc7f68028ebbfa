#pragma once
// The system side of IniFile: reading the whole file and telling its states
// apart without reading it. The texts of the errors are shared.
#include <cstdint>
#include <filesystem>
#include <string>

namespace kova::platform::ini {

// What tells one state of the file from another; a missing file has the empty identity.
struct Identidade {
  std::uint64_t dispositivo = 0;
  std::uint64_t inode = 0;
  std::int64_t tamanho = -1;
  std::int64_t segundos = 0;
  long nanos = 0;
  bool operator==(const Identidade&) const = default;
};
Identidade IdentidadeDe(const std::filesystem::path& caminho);

// The whole file; a missing one is empty, and so is an unreadable one unless
// `exigeLeitura` (which also refuses a link). A folder, pipe or device is never
// read, nor a file over `limite` bytes: the error names the file.
std::string LeTudo(const std::filesystem::path& caminho, bool exigeLeitura, std::uint64_t limite);

[[noreturn]] void ErroLink(const std::filesystem::path& caminho);
[[noreturn]] void ErroNaoComum(const std::filesystem::path& caminho);
[[noreturn]] void ErroLeitura(const std::filesystem::path& caminho, const std::string& motivo);
[[noreturn]] void ErroTamanho(const std::filesystem::path& caminho);

}  // namespace kova::platform::ini

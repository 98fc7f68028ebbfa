#pragma once
// Writing ZIP archives (the publishing side of the catalog and the modules).
#include <filesystem>
#include <string>
#include <vector>

namespace kova::catalog {

struct EntradaZip {
  std::string nome;              // name inside the archive
  std::filesystem::path origem;  // file copied in, with its modification time
};

// Creates `zip` (replacing it) with the entries, deflated, streamed in blocks.
// Throws errors::Erro naming the file that failed; no partial archive is left.
void CompactaZip(const std::filesystem::path& zip, const std::vector<EntradaZip>& entradas);

}  // namespace kova::catalog

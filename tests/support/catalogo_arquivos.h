#pragma once
// Archives built by the catalog tests: zip through libarchive (any names, links,
// CP850 headers), 7z and zip through the 7zz tool, and stored RAR4 files written
// byte by byte (no tool here creates RAR).
#include <filesystem>
#include <string>
#include <vector>

namespace kova::testes {

struct EntradaArquivo {
  EntradaArquivo(std::string n, std::string c, std::string l = {}, long t = 1706733900)
      : nome(std::move(n)), conteudo(std::move(c)), link(std::move(l)), mtime(t) {}
  std::string nome;  // ending in "/": a folder
  std::string conteudo;
  std::string link;  // non-empty: a symlink to this target
  long mtime;        // 2024-01-31 20:45 UTC by default
};

// hdrcharset: the header charset libarchive writes names in ("" = UTF-8 with the flag).
void CriaZipLibarchive(const std::filesystem::path& zip, const std::vector<EntradaArquivo>& entradas,
                       const std::string& hdrcharset = "");
// Runs 7zz (`formato` "7z" or "zip") on the files of `pasta`; false when it fails.
bool Cria7zz(const std::filesystem::path& arquivo, const std::filesystem::path& pasta, const std::string& formato);
// A RAR 4 archive with stored (uncompressed) entries and names in plain bytes.
void CriaRar4(const std::filesystem::path& rar, const std::vector<EntradaArquivo>& entradas);

}  // namespace kova::testes

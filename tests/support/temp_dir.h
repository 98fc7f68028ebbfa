#pragma once
// A temporary folder removed at the end of the test.
#include <filesystem>
#include <fstream>
#include <string>

namespace kova::testes {

class PastaTemp {
 public:
  PastaTemp();
  ~PastaTemp();
  PastaTemp(const PastaTemp&) = delete;
  PastaTemp& operator=(const PastaTemp&) = delete;

  const std::filesystem::path& caminho() const { return p_; }
  std::filesystem::path operator/(const std::string& nome) const { return p_ / nome; }
  // The folder as the suite holds folders: with the trailing separator.
  std::string comBarra() const { return p_.string() + "/"; }

  // Writes bytes to a file below the folder (parents created); returns its path.
  std::filesystem::path escreve(const std::string& nome, const std::string& conteudo) const;
  static std::string le(const std::filesystem::path& arquivo);

 private:
  std::filesystem::path p_;
};

}  // namespace kova::testes

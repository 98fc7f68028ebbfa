/*
 * Makes a uniquely named folder under the system temporary folder with mode 0700, removes it with
 * all its contents on destruction, and moves whole files in and out in binary.
 */
#include "temp_dir.h"

#include <random>
#include <sstream>
#include <stdexcept>

namespace kova::testes {

// A fresh name (creating a folder that exists fails), closed to other users.
PastaTemp::PastaTemp() {
  const auto base = std::filesystem::temp_directory_path();
  std::random_device r;
  // Up to 100 random names; create_directory returns false for a name already taken, so the next
  // one is tried.
  for (int tentativa = 0; tentativa < 100; ++tentativa) {
    const auto p = base / ("kova-teste-" + std::to_string(r()));
    if (!std::filesystem::create_directory(p)) continue;
    std::filesystem::permissions(p, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    p_ = p;
    return;
  }
  throw std::runtime_error("pasta temporária");
}

PastaTemp::~PastaTemp() {
  // Errors are swallowed so the destructor never throws.
  std::error_code ec;
  std::filesystem::remove_all(p_, ec);
}

std::filesystem::path PastaTemp::escreve(const std::string& nome, const std::string& conteudo) const {
  auto arq = p_ / nome;
  // nome may hold subfolders, as "web/contabilidade/kova8zip/modulo.zip" in the FTP tests.
  std::filesystem::create_directories(arq.parent_path());
  std::ofstream f(arq, std::ios::binary | std::ios::trunc);
  f << conteudo;
  return arq;
}

std::string PastaTemp::le(const std::filesystem::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace kova::testes

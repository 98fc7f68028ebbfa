#include "temp_dir.h"

#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace kova::testes {

PastaTemp::PastaTemp() {
  auto base = std::filesystem::temp_directory_path();
  std::string modelo = (base / "kova-teste-XXXXXX").string();
  if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp");
  p_ = modelo;
}

PastaTemp::~PastaTemp() {
  std::error_code ec;
  std::filesystem::remove_all(p_, ec);
}

std::filesystem::path PastaTemp::escreve(const std::string& nome, const std::string& conteudo) const {
  auto arq = p_ / nome;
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

#include "install/copia_arq.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "errors/erro.h"

namespace kova::install {

bool CopiaArq(const std::string& Origem, const std::string& Destino) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(Origem, ec)) throw errors::Erro("Arquivo não encontrado!");
  std::ifstream in(Origem, std::ios::binary);
  if (!in) throw errors::Erro("Não foi possível abrir o arquivo " + Origem);
  std::ofstream out(Destino, std::ios::binary | std::ios::trunc);
  if (!out) throw errors::Erro("Não foi possível criar o arquivo " + Destino);
  std::vector<char> bloco(1024 * 1024);
  std::uintmax_t copiados = 0;
  while (in) {
    in.read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
    std::streamsize n = in.gcount();
    if (n <= 0) break;
    if (!out.write(bloco.data(), n)) break;
    copiados += static_cast<std::uintmax_t>(n);
  }
  out.close();
  return out && copiados == fs::file_size(Origem, ec) && !ec;
}

}  // namespace kova::install

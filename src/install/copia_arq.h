#pragma once
#include <string>

namespace kova::install {

// Copies `Origem` over `Destino` in 1 MiB chunks through the safe writer (mode
// 0644; never through or over a link). Raises "Arquivo não encontrado!" for a
// missing source and errors::Erro when a file cannot be read or written. True
// when every byte of the source was copied.
bool CopiaArq(const std::string& Origem, const std::string& Destino);

}  // namespace kova::install

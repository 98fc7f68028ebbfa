#pragma once
// renovador.estado beside the program: what a run left unfinished and the
// next run must complete, whatever stopped it. Each change is written at once
// (temporary name, rename), readable by its owner only.
#include <string>

namespace kova::install {

inline constexpr const char* kArquivoEstado = "renovador.estado";

// [ARMAZENAMENTO] Pendente: a store step began and has not completed.
bool ArmazenamentoPendente(const std::string& pastaPrograma);
void MarcaArmazenamento(const std::string& pastaPrograma, bool pendente);

}  // namespace kova::install

#pragma once
// renovador.estado beside the program: what a run left unfinished and the
// next run must complete, whatever stopped it. Each change is written at once
// (temporary name, rename), readable by its owner only. A state file that
// exists but cannot be read (another account's, a link, a folder ...) raises
// errors::Erro naming it: a run never goes on as if it were empty.
#include <string>
#include <vector>

namespace kova::install {

inline constexpr const char* kArquivoEstado = "renovador.estado";

// Reads the whole state file once; raises as above. The start of every run
// calls it before anything else touches the installation.
void ExigeEstadoLegivel(const std::string& pastaPrograma);

// [ARMAZENAMENTO] Pendente: a store step began and has not completed.
bool ArmazenamentoPendente(const std::string& pastaPrograma);
void MarcaArmazenamento(const std::string& pastaPrograma, bool pendente);

// [SEPARADOS]: the files (full paths) whose copy a run is setting aside as
// "<file>_old", written before each rename and dropped once that copy is
// settled. Only these copies are ever repaired: the "_old" files of anyone
// else (the terminals' own updater) are left alone.
// Paths are compared without regard to case.
void AnotaSeparado(const std::string& pastaPrograma, const std::string& arquivo);
void LiberaSeparado(const std::string& pastaPrograma, const std::string& arquivo);
std::vector<std::string> Separados(const std::string& pastaPrograma);

}  // namespace kova::install

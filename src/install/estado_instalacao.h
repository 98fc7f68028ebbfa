#pragma once
// renovador.estado beside the program: what a run left unfinished and the
// next run must complete, whatever stopped it. Each change is written at once
// (temporary name, rename), readable by its owner only. A state file that
// exists but cannot be read (another account's, a link, a folder ...) raises
// errors::Erro naming it: a run never goes on as if it were empty.
#include <optional>
#include <string>
#include <vector>

#include "platform/data_hora.h"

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

// [EXECUCAO]: the last check run by the front ends without a window
// (--agendado, the service), for --estado and the service's status.
struct RegistroExecucao {
  platform::DataHora inicio, fim;
  bool sucesso = false;
  std::vector<std::string> falhas;  // the files that were not updated
};
void GravaExecucao(const std::string& pastaPrograma, const RegistroExecucao& r);
// None when no run was recorded (or the record is not whole).
std::optional<RegistroExecucao> UltimaExecucao(const std::string& pastaPrograma);

// [AGENDA] Referencia: the latest slot the service handled (ran or cancelled),
// or the moment it last started when that came later. A slot between it and
// the service's next start passed while the service was not running. It
// never goes back.
void GravaReferenciaAgenda(const std::string& pastaPrograma, const platform::DataHora& momento);
std::optional<platform::DataHora> ReferenciaAgenda(const std::string& pastaPrograma);

}  // namespace kova::install

#pragma once
// The file steps of a download run around each fetch: names, set-aside copies
// ("_old"), installer flags and the clean-up. Every listed file exists under its
// own name or under its "_old" name at every moment.
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/nomes_protegidos.h"
#include "errors/erro.h"

namespace kova::install {

// A file of the run that could not be brought to its new version; the run
// reports it and goes on with the others.
class FalhaArquivo : public errors::Erro {
 public:
  using Erro::Erro;
};

// The folder inside `pasta` where files are fetched before anything is replaced.
using config::kPastaParcial;
// The partial folder, emptied (LimpaPastaParcial) and created: pasta + kPastaParcial + "/".
std::string PreparaPastaParcial(const std::string& pasta);
// Empties the partial folder of `pasta` but for the partial files of
// interrupted transfers (regular files, never links), which a later try
// continues; the folder goes when nothing is left.
void LimpaPastaParcial(const std::string& pasta);
// The same, keeping only the partial files of these remote names.
void LimpaPastaParcial(const std::string& pasta, const std::vector<std::string>& remotos);

// Clears what a killed run left in `pasta`, before anything else touches it:
// the partial folder (but for its partial transfers) and unpacking leftovers.
void LimpaInterrompido(const std::string& pasta);
// Settles the set-aside copies that the state file of `pastaPrograma` records
// (and only those): a copy comes back when its file is missing (in any
// spelling) and goes when its file is in place, except the previous catalog
// "versao.xml_old". Each settled record is dropped.
void ReparaSeparados(const std::string& pastaPrograma);
// Sets `atual` aside as `velho`, recorded in the state file before the rename.
// Raises FalhaArquivo when it cannot be renamed.
void SeparaCopia(const std::string& pastaPrograma, const std::filesystem::path& atual, const std::string& velho);

// The set-aside copies of one entry (NomesDoArquivo, and every file its
// archive brings: plain names or paths relative to `pasta`) while its new files
// are put in place, recorded in the state file of `pastaPrograma`. Without
// Confirma() the new files go and the copies come back. A folder under a name
// is left alone. Raises FalhaArquivo when a present file cannot be set aside.
class Separacao {
 public:
  Separacao(std::string pastaPrograma, std::string pasta, const std::vector<std::string>& nomes);
  ~Separacao();
  Separacao(const Separacao&) = delete;
  Separacao& operator=(const Separacao&) = delete;
  void Confirma() { confirmada_ = true; }
  // A file of this name was present and set aside.
  bool Separou(const std::string& nome) const;

 private:
  void Desfaz();

  std::string pastaPrograma_, pasta_;
  std::vector<std::pair<std::string, std::string>> copias_;  // name, its "_old" path (empty: it was absent)
  bool confirmada_ = false;
};

// A catalog name that may be used to build a path: not empty, no path
// separator, no "..", no drive or absolute form, no control character.
bool NomeSeguro(const std::string& nome);
// The history line of a catalog row whose files the server may not write in
// `pasta`: a name that is not NomeSeguro, or a listed, plain or remote name the
// protected-names rule refuses. Empty when the row may be fetched.
std::string RecusaLinha(const std::string& pasta, const std::string& nomeListado);

// Starts with "beta" without regard to case.
bool EhBeta(const std::string& nome);
// The listed name trimmed; for a beta name the rest after "beta", trimmed.
std::string NomePlano(const std::string& nome);

// Renames like the Windows MoveFile: false, and nothing changes, when the
// target exists or the rename fails.
bool RenomeiaSemSubstituir(const std::string& de, const std::string& para);

// An archive by its remote name: ".ZIP", ".RAR" or ".7Z" in its upper-case form.
bool EhArquivoCompactado(const std::string& nomeRemoto);
// The names an entry replaces in `pasta`: the listed name, for a beta its plain
// name, and for an archive the archive's plain name (kept after unpacking).
std::vector<std::string> NomesDoArquivo(const std::string& nomeListado, const std::string& nomeRemoto);

// After the run: deletes the "_old" copy of `nome` (a plain name or a relative
// path) when its file is in place, puts it back otherwise, and drops its
// record. Names are found without regard to case.
void LimpaCopia(const std::string& pastaPrograma, const std::string& pasta, const std::string& nome);

// The installer flags of one run, in their start order.
class Instaladores {
 public:
  // Notes the flag of a listed name (trimmed, upper case: PACOTES.EXE or BETAPACOTES.EXE ...).
  void Anota(const std::string& nomeListado);
  // Programs to start, in order. MOTORBD.EXE is noted but never started.
  std::vector<std::string> Programas() const;
  // " /SILENT /NORESTART" when unattended or when the option is ticked.
  static std::string Parametros(bool agendado, bool descompactaInstaladores);

 private:
  std::array<bool, 6> flags_{};
};

}  // namespace kova::install

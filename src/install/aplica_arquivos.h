#pragma once
// The file steps of a download run around each fetch: names, set-aside copies
// ("_old"), installer flags and the clean-up. Every listed file exists under its
// own name or under its "_old" name at every moment.
#include <array>
#include <string>
#include <vector>

namespace kova::install {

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

// Sets the current copy aside before the fetch: `pasta` + name -> name + "_old",
// and for a beta name the plain name too. Names are found without regard to case.
void SeparaCopia(const std::string& pasta, const std::string& nomeListado);
// After the run: deletes each "_old" copy whose file is in place, puts it back otherwise.
void LimpaCopias(const std::string& pasta, const std::string& nomeListado);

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

#pragma once
// The network user and password that the service mode records in KOVA.INI
// (section "COFIG", "UsrRede" and "UsrSenhaRede"), enciphered with the `crip`
// key. The stored password is never shown: the dialog shows "********" for it.
#include <filesystem>
#include <string>

#include "schedule/criptografa.h"

namespace kova::schedule {

inline constexpr const char* kSenhaOculta = "********";

// The two fields of TfrmAutenticaUsuarioWindows.
struct CamposCredenciais {
  std::string usuario;
  std::string senha;
};

// What the dialog opens with: the stored user name, and "********" when a
// password is stored (empty otherwise).
CamposCredenciais LeCredenciais(const std::filesystem::path& kovaIni, TEvCriptografa& crip);

// The stored user name and password in plain text, for the service that logs
// on with them; never shown.
CamposCredenciais CredenciaisDoServico(const std::filesystem::path& kovaIni, TEvCriptografa& crip);

// "&Salvar": the user name trimmed; the password as typed, unless the field
// (trimmed) still reads "********", which keeps the stored one; no user name
// clears the password. Raises errors::Erro when the file cannot be written.
void GravaCredenciais(const std::filesystem::path& kovaIni, TEvCriptografa& crip, const CamposCredenciais& campos);

}  // namespace kova::schedule

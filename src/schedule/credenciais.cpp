/*
 * Reads and writes the two credential keys of KOVA.INI through the TEvCriptografa object given;
 * the file holds its hexadecimal form. Every conversion goes through the object's setters, so
 * afterwards its Text and CriptoHex hold the last value converted.
 */
#include "schedule/credenciais.h"

#include "platform/arquivos.h"
#include "platform/ini_file.h"

namespace kova::schedule {

namespace {

const char* const kSecao = "COFIG";
const char* const kUsuario = "UsrRede";
const char* const kSenha = "UsrSenhaRede";

std::string Decifra(TEvCriptografa& crip, const std::string& hex) {
  crip.setCriptoHex(hex);
  return crip.Text();
}

std::string Cifra(TEvCriptografa& crip, const std::string& texto) {
  crip.setText(texto);
  return crip.CriptoHex();
}

}  // namespace

CamposCredenciais LeCredenciais(const std::filesystem::path& kovaIni, TEvCriptografa& crip) {
  const platform::IniFile ini(kovaIni);
  CamposCredenciais c;
  c.usuario = Decifra(crip, ini.ReadString(kSecao, kUsuario, ""));
  const std::string senha = Decifra(crip, ini.ReadString(kSecao, kSenha, ""));
  // Only whether a password exists leaves this function: its deciphered text is replaced by
  // kSenhaOculta.
  if (!platform::Trim(senha).empty()) c.senha = kSenhaOculta;
  return c;
}

CamposCredenciais CredenciaisDoServico(const std::filesystem::path& kovaIni, TEvCriptografa& crip) {
  const platform::IniFile ini(kovaIni);
  return {Decifra(crip, ini.ReadString(kSecao, kUsuario, "")), Decifra(crip, ini.ReadString(kSecao, kSenha, ""))};
}

void GravaCredenciais(const std::filesystem::path& kovaIni, TEvCriptografa& crip, const CamposCredenciais& campos) {
  platform::IniFile ini(kovaIni);
  const std::string usuario = platform::Trim(campos.usuario);
  ini.WriteString(kSecao, kUsuario, Cifra(crip, usuario));
  if (platform::Trim(campos.senha) != kSenhaOculta) ini.WriteString(kSecao, kSenha, Cifra(crip, campos.senha));
  // Runs after the password write, so an empty user name always ends with an empty password key,
  // even when a new password was typed.
  if (usuario.empty()) ini.WriteString(kSecao, kSenha, "");
}

}  // namespace kova::schedule

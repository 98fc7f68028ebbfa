/*
 * Tests reading and saving the network user and password kept enciphered in the INI file's COFIG
 * section. Reading returns the user but only a fixed mask for a stored password, and saving that
 * mask keeps the stored password. Guardado deciphers with a separate instance on the same key to
 * check what was actually written.
 */
#include "schedule/credenciais.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "temp_dir.h"

namespace kova::schedule {
namespace {

using testes::PastaTemp;

class Credenciais : public ::testing::Test {
 protected:
  // What is stored, deciphered: user and password.
  std::pair<std::string, std::string> Guardado() {
    platform::IniFile ini(pasta / "KOVA.INI");
    TEvCriptografa outra("#$%&");
    return {outra.CriptoHexParaTexto(ini.ReadString("COFIG", "UsrRede")),
            outra.CriptoHexParaTexto(ini.ReadString("COFIG", "UsrSenhaRede"))};
  }
  void Salva(const std::string& usuario, const std::string& senha) {
    GravaCredenciais(pasta / "KOVA.INI", crip, {usuario, senha});
  }

  PastaTemp pasta;
  TEvCriptografa crip{"#$%&"};
};

TEST_F(Credenciais, AbreSemMostrarASenha) {
  EXPECT_EQ(LeCredenciais(pasta / "KOVA.INI", crip).usuario, "");  // nothing stored
  EXPECT_EQ(LeCredenciais(pasta / "KOVA.INI", crip).senha, "");
  Salva("DOMINIO\\ana", "s3nh@");
  const auto c = LeCredenciais(pasta / "KOVA.INI", crip);
  EXPECT_EQ(c.usuario, "DOMINIO\\ana");
  EXPECT_EQ(c.senha, "********");
  // Each enciphered character takes two hex digits, so the 5-character password is 10 digits long.
  EXPECT_EQ(platform::IniFile(pasta / "KOVA.INI").ReadString("COFIG", "UsrSenhaRede").size(), 10u);
}

TEST_F(Credenciais, SalvarMantemTrocaOuLimpaASenha) {
  Salva("  ana  ", "  com brancos  ");
  EXPECT_EQ(Guardado(), std::make_pair(std::string("ana"), std::string("  com brancos  ")));
  // The field untouched, or "********" typed again: the stored password stays.
  Salva("bia", "********");
  // The mask is recognised after trimming, so blanks around it still keep the stored password.
  Salva("bia", " ******** ");
  EXPECT_EQ(Guardado(), std::make_pair(std::string("bia"), std::string("  com brancos  ")));
  Salva("bia", "nova");
  EXPECT_EQ(Guardado().second, "nova");
  // No user name, no password.
  Salva("   ", "********");
  EXPECT_EQ(Guardado(), std::make_pair(std::string(), std::string()));
  // The password key is written as an empty value, not removed, since the default "x" does not
  // come back.
  EXPECT_EQ(platform::IniFile(pasta / "KOVA.INI").ReadString("COFIG", "UsrSenhaRede", "x"), "");
}

}  // namespace
}  // namespace kova::schedule

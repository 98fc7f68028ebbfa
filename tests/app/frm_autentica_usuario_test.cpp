/*
 * Checks the network-credential dialog. It must load the saved user, show the password as fixed
 * asterisks, and move focus with Enter and Up. Saving with a changed user and an untouched
 * password must keep the stored secret.
 */
#include "app/frm_autentica_usuario.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app_teste.h"
#include "platform/ini_file.h"
#include "schedule/credenciais.h"
#include "temp_dir.h"

namespace kova::app {
namespace {

TEST(TfrmAutenticaUsuarioWindows, MostraAsteriscosESalvarSemTocarMantemASenha) {
  testes::AppQt();
  testes::PastaTemp pasta;
  schedule::TEvCriptografa crip("#$%&");
  // The credentials are written encrypted with the same TEvCriptografa that the dialog is given.
  schedule::GravaCredenciais(pasta / "KOVA.INI", crip, {"ana", "segredo"});

  TfrmAutenticaUsuarioWindows d(pasta / "KOVA.INI", crip);
  EXPECT_EQ(d.windowTitle(), "Configuração do usuário de autenticação na rede");
  EXPECT_EQ(d.edUsrRede->text(), "ana");
  EXPECT_EQ(d.mkUsrSenhaRede->text(), "********");
  EXPECT_EQ(d.mkUsrSenhaRede->echoMode(), QLineEdit::Password);
  d.show();
  // The dialog must be wider than its caption text, so the caption is not cut.
  EXPECT_GT(d.width(), d.fontMetrics().horizontalAdvance(d.windowTitle()));  // the caption is not cut
  QApplication::setActiveWindow(&d);
  d.edUsrRede->setFocus();
  QTest::keyClick(d.edUsrRede, Qt::Key_Return);  // Enter moves on
  EXPECT_EQ(d.focusWidget(), d.mkUsrSenhaRede);
  QTest::keyClick(d.mkUsrSenhaRede, Qt::Key_Up);
  EXPECT_EQ(d.focusWidget(), d.edUsrRede);

  // The spaces around the name are trimmed on saving, giving "bia".
  d.edUsrRede->setText(" bia ");
  d.btnSalva->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const auto c = schedule::LeCredenciais(pasta / "KOVA.INI", crip);
  EXPECT_EQ(c.usuario, "bia");
  EXPECT_EQ(c.senha, "********");
  // LeCredenciais returns the mask, yet decrypting the raw UsrSenhaRede value still gives the
  // original password.
  crip.setCriptoHex(platform::IniFile(pasta / "KOVA.INI").ReadString("COFIG", "UsrSenhaRede"));
  EXPECT_EQ(crip.Text(), "segredo");
}

}  // namespace
}  // namespace kova::app

#include "app/frm_msg_service.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "app_teste.h"

namespace kova::app {
namespace {

const char* const kFalha =
    "Aguarde... Iniciando Servico !\n\nErro ao iniciar o servico...\n\n"
    "               !!!  Ocorreram problemas  !!!                \n";

// The scripts' 64-character banner lines fit the window; a good step closes by
// itself, a failed one stays until the user closes it.
TEST(TfrmMsgService, BannerCabeEFalhaFicaAteOUsuarioFechar) {
  testes::AppQt();
  TfrmMsgService f;
  f.Mostra();
  f.Limpa();
  f.Acrescenta(std::string(64, 'M') + "\nAguarde... Instalando Servico !\n");
  EXPECT_EQ(f.Memo3->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(f.Memo3->horizontalScrollBar()->maximum(), 0);
  EXPECT_FALSE(f.btnFechar->isVisible());
  f.Fecha();
  EXPECT_FALSE(f.isVisible());

  f.Mostra();
  f.Limpa();
  f.Acrescenta(kFalha);
  bool esperouOUsuario = false;
  QTimer::singleShot(0, [&] {
    esperouOUsuario = f.isVisible() && f.btnFechar->isVisible();
    f.btnFechar->click();
  });
  f.Fecha();
  EXPECT_TRUE(esperouOUsuario);
  EXPECT_FALSE(f.isVisible());
}

}  // namespace
}  // namespace kova::app

#include "app/frm_msg_service.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "app/saida_servico.h"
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

// The service manager's English lines the user can act on, told in Portuguese
// with the original kept; other lines pass as they are.
TEST(ExplicaSaidaServico, LinhasDoGerenciador) {
  struct Caso {
    const char* linha;
    const char* comeco;  // of the explained line; null: unchanged
  } casos[] = {
      {"Failed to start download_kova8_sv.service: Access denied", "Sem permissão para controlar serviços"},
      {"Failed to enable unit: Interactive authentication required.", "Sem permissão para controlar serviços"},
      {"Failed to start download_kova8_sv.service: Unit download_kova8_sv.service not found.",
       "O serviço não está registrado"},
      {"Failed to stop x.service: Unit x.service not loaded.", "O serviço não está registrado"},
      {"System has not been booted with systemd as init system (PID 1). Can't operate.",
       "O gerenciador de serviços (systemd) não está em execução"},
      {"Failed to connect to bus: No such file or directory",
       "O gerenciador de serviços (systemd) não está em execução"},
      {"Job for download_kova8_sv.service failed because the control process exited with error code.",
       "O serviço não conseguiu iniciar"},
      {"DOW_SERV_START.sh: 12: systemctl: not found", "O gerenciador de serviços não foi encontrado"},
      {"Aguarde... Iniciando Servico !", nullptr},
      {"               !!!  Ocorreram problemas  !!!                ", nullptr},
  };
  for (const auto& c : casos) {
    const std::string saida = ExplicaSaidaServico(std::string(c.linha) + "\n");
    if (!c.comeco) {
      EXPECT_EQ(saida, std::string(c.linha) + "\n");
      continue;
    }
    EXPECT_EQ(saida.rfind(c.comeco, 0), 0u) << saida;
    EXPECT_NE(saida.find(std::string("[") + c.linha + "]\n"), std::string::npos) << saida;
  }
  EXPECT_EQ(ExplicaSaidaServico("a\nb"), "a\nb");
  EXPECT_EQ(ExplicaSaidaServico(""), "");
}

}  // namespace
}  // namespace kova::app

#include "app/frm_download.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app_teste.h"
#include "fake_ui.h"
#include "temp_dir.h"
#include "transfer_servidores.h"

namespace kova::app {
namespace {

using testes::PastaTemp;

struct TratadorGravador : errors::TratadorExcecao {
  std::vector<std::string> erros;
  void AppException(const std::exception& e) override { erros.push_back(e.what()); }
};

// The recording UI, with the window's event processing so that buttons can be pressed.
struct UIComEventos : testes::FakeUI {
  void processMessages() override {
    FakeUI::processMessages();
    QCoreApplication::processEvents();
  }
};

class JanelasDeTransferencia : public ::testing::Test {
 protected:
  JanelasDeTransferencia() { testes::AppQt(); }
  PastaTemp raiz, local;
  UIComEventos ui;
  TratadorGravador tratador;
};

TEST_F(JanelasDeTransferencia, JanelaHttpMostraOQueATransferenciaRelata) {
  const std::string corpo(300 * 1024, 'x');
  raiz.escreve("contabilidade/kova8zip/modulo.zip", corpo);
  testes::ServidorHttpTeste servidor(raiz.caminho());
  FrmDownload janela;
  EXPECT_EQ(janela.windowTitle(), "[HTTP] - Download");
  EXPECT_EQ(janela.size(), QSize(536, 131));
  EXPECT_EQ(janela.pStatus->text(), "Verificando versão do atualizador...");
  transfer::TFrmDownload frm(janela, ui, tratador);
  frm.tLinkArquivo = servidor.base() + "contabilidade/kova8zip/modulo.zip";
  frm.tNomeArquivo = "modulo.zip";
  frm.tLocalArquivo = (local / "modulo.zip").string();
  janela.show();
  QTest::keyClick(&janela, Qt::Key_Escape);  // no way to dismiss it while the transfer runs
  EXPECT_TRUE(janela.isVisible());
  frm.FormActivate();
  EXPECT_TRUE(tratador.erros.empty()) << tratador.erros.front();
  EXPECT_EQ(janela.lblAguarde->text(), "Baixando - modulo.zip");
  EXPECT_EQ(janela.pStatus->text(), "Download Concluído");
  EXPECT_EQ(janela.pgbr->maximum(), static_cast<int>(corpo.size()));
  EXPECT_EQ(janela.pgbr->value(), janela.pgbr->maximum());
  EXPECT_EQ(PastaTemp::le(local / "modulo.zip"), corpo);
}

TEST_F(JanelasDeTransferencia, CancelarDownloadNaJanelaFtpDeixaOArquivoAnterior) {
  raiz.escreve("web/contabilidade/kova8zip/grande.zip", std::string(400 * 1024, 'g'));
  testes::ServidorFtpTeste servidor(raiz.caminho(), "kova", "senha1", 0.05);
  local.escreve("grande.zip", "antigo");
  transfer::ServidoresDownload servidores;
  servidores.primario = {"", "127.0.0.1", servidor.porta(), "kova", "senha1"};
  servidores.secundario = {"", "secundario.invalid", 21, "x", "y"};

  FrmDownloadFTP janela;
  EXPECT_EQ(janela.windowTitle(), "[FTP - Download]");
  EXPECT_EQ(janela.BitParar->text(), "Cancelar Download");
  transfer::TFrmDownloadFTP frm(janela, ui, tratador, servidores);
  frm.CAMINHO = local.comBarra();
  frm.ARQUIVO = "GRANDE.ZIP";
  frm.FTP_SERVER = "127.0.0.1";
  frm.Passive = true;
  // Press the button once bytes are flowing.
  std::function<void()> espera = [&] {
    if (janela.painel->text().startsWith("Download Velocidade"))
      janela.BitParar->click();
    else
      QTimer::singleShot(20, espera);
  };
  QTimer::singleShot(0, espera);
  janela.executa(frm);

  EXPECT_FALSE(janela.isVisible());
  EXPECT_FALSE(janela.BitParar->isEnabled());
  EXPECT_EQ(tratador.erros, std::vector<std::string>{"Download Cancelado!"});  // the caller's failure reason
  ASSERT_EQ(ui.textos(), std::vector<std::string>{"Download Cancelado!"});
  EXPECT_EQ(PastaTemp::le(local / "grande.zip"), "antigo");
  EXPECT_FALSE(std::filesystem::exists(local / "grande.zip_old"));
}

}  // namespace
}  // namespace kova::app

// The main window in the window messages: a second start brings it forward and
// requests for authorization are answered through the Qt event loop.
#include "app/mensagens_janela.h"

#include <gtest/gtest.h>

#include "app/visao/instancia_unica.h"
#include "app/janela_principal.h"
#include "app_teste.h"
#include "config/renovador.h"
#include "ipc_teste.h"
#include "platform/processo.h"

namespace kova::app {
namespace {

class JanelaComMensagens : public ::testing::Test {
 protected:
  JanelaComMensagens() { testes::AppQt(); }

  std::unique_ptr<TFKOVADownload> CriaJanela() {
    Dependencias d;
    d.pastaPrograma = pastas.comBarra();
    d.pastaConfiguracao = [this] { return pastas.comBarra(); };
    d.caminhoPorTipo = [this](const std::string&) { return pastas.comBarra(); };
    d.versao = "8.0.26.1";
    d.relogio = &relogio;
    d.ambiente = &ambiente;
    return std::make_unique<TFKOVADownload>(estado, d);
  }

  // Second starts of the updater: what they showed, and whether they end.
  bool SegundoInicio(const std::vector<std::string>& argumentos) {
    return OutraInstanciaAberta(argumentos, [this](const platform::Mensagem& m) { mostradas.push_back(m); });
  }

  testes::PastaMensagensTemp mensagens;
  testes::PastaTemp pastas;
  platform::RelogioFixo relogio{{2024, 1, 31, 17, 45, 12}};
  platform::AmbienteFixo ambiente;
  install::EstadoAtualizador estado;
  const config::Renovador renovador;
  const schedule::ChavesMensagens chaves{renovador.CHAVES.CripAutentica, renovador.CHAVES.Handshake};
  std::vector<platform::Mensagem> mostradas;
};

TEST_F(JanelaComMensagens, SegundoInicioAvisaETrazAPrimeiraParaFrente) {
  EXPECT_FALSE(SegundoInicio({}));  // nobody running: this is the first
  auto janela = CriaJanela();
  MensagensJanela m(*janela, *janela, chaves, [] { return false; });
  janela->hide();  // in the tray

  EXPECT_FALSE(SegundoInicio({"ok"}));  // allowed as a second instance
  EXPECT_TRUE(mostradas.empty());
  EXPECT_FALSE(janela->isVisible());

  EXPECT_TRUE(SegundoInicio({"VELTA"}));
  ASSERT_EQ(mostradas.size(), 1u);
  EXPECT_EQ(mostradas[0].texto, kJaAberto);
  EXPECT_EQ(mostradas[0].titulo, "Atenção");
  EXPECT_EQ(mostradas[0].icone, platform::Icone::Informacao);
  EXPECT_TRUE(janela->isVisible());
}

TEST_F(JanelaComMensagens, PedidoDeAutorizacaoRespondidoComOStatusDoAtualizador) {
  auto janela = CriaJanela();
  bool statusT = false;  // started from an installed schedule: no authorization of its own
  MensagensJanela m(*janela, *janela, chaves, [&] { return statusT; });
  const auto pede = [] {
    const auto r = platform::ExecutaCapturando({testes::ProgramaPar("kova-requisitante")}, "",
                                               [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
    return r.saida;
  };
  EXPECT_NE(pede().find(" ativado= status=F\n"), std::string::npos);
  statusT = true;
  EXPECT_NE(pede().find(" ativado= status=T\n"), std::string::npos);
}

}  // namespace
}  // namespace kova::app

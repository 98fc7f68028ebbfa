// The connected-users query and the authorization replies, against the peer
// programs of tools/mensagens running as processes (on Linux and under Wine).
#include "schedule/mensagens_processos.h"

#include <gtest/gtest.h>

#include "errors/erro.h"
#include "mensagens_teste.h"
#include "schedule/registros_mensagem.h"

namespace kova::schedule {
namespace {

using namespace std::chrono_literals;

// The expectations show what VersaoDaConsulta keeps: the version followed by " [*.zip]", cut so
// that a 12-character version loses the closing bracket (12 + 8 would be 20, and 19 characters
// remain), while an 11-character one fits whole; an empty version yields the suffix with no
// leading space.
TEST(VersaoDaConsulta, DaLegendaAPartirDoOitavoCaractereAteVinte) {
  EXPECT_EQ(VersaoDaConsulta("8.0.26.1"), "8.0.26.1 [*.zip]");
  EXPECT_EQ(VersaoDaConsulta("8.21.14.418"), "8.21.14.418 [*.zip]");
  EXPECT_EQ(VersaoDaConsulta("8.21.14.4180"), "8.21.14.4180 [*.zip");
  EXPECT_EQ(VersaoDaConsulta(""), "[*.zip]");
}

// No peer is started here, so nothing answers the query and the result is 0 rather than a refusal;
// absence of the server program is the case counted as nobody connected.
TEST_F(Mensagens, SemProgramaServidorNinguemEstaConectado) { EXPECT_EQ(VerificaServidor(0, "8.0.26.1"), 0); }

// Both a nonzero and a zero count are tried, so an answer of 0 from a live server is shown to pass
// through unchanged; the peer's log line shows the program name, the version as VersaoDaConsulta
// formats it, and the 114-byte query record.
TEST_F(Mensagens, ProgramaServidorRespondeOsUsuariosConectados) {
  for (const char* usuarios : {"3", "0"}) {
    const auto registro = aux / (std::string("servidor") + usuarios + ".txt");
    testes::ParMensagens servidor("kova-servidor-conexoes", {"--usuarios", usuarios, "--registro", registro.string()},
                                  kClasseServidor);
    EXPECT_EQ(VerificaServidor(77, "8.21.14.418"), std::stoi(usuarios));
    EXPECT_EQ(testes::PastaTemp::le(registro), "consulta programa=Atualizador versao=8.21.14.418 [*.zip] bytes=114\n");
  }
}

// A server program that takes the query and never answers is a refusal once the time is up.
TEST_F(Mensagens, ProgramaServidorQueNaoRespondeEUmaRecusa) {
  // "--trava" makes the peer accept the query and never reply, so only the 1s limit given below
  // ends the wait.
  testes::ParMensagens servidor("kova-servidor-conexoes", {"--usuarios", "0", "--trava"}, kClasseServidor);
  try {
    VerificaServidor(77, "8.0.26.1", {}, 1s);
    ADD_FAILURE() << "sem erro";
  } catch (const errors::Erro& e) {
    EXPECT_STREQ(e.what(), kServidorSemResposta);
  }
}

// The updater's window answering requests, as the main window does.
class Requisicoes : public Mensagens {
 protected:
  // The requester's output (its replies) with the updater's window serving meanwhile.
  std::string Pede(const std::vector<std::string>& argumentos) {
    // Runs the requester while the callback serves the updater window's messages in 10ms slices,
    // so the window can answer the requester while it waits; carriage returns are dropped so
    // expectations hold on both platforms.
    std::vector<std::string> argv{testes::ProgramaPar("kova-requisitante")};
    argv.insert(argv.end(), argumentos.begin(), argumentos.end());
    const auto r = platform::ExecutaCapturando(argv, "", [] { platform::AtendeMensagens(10ms); });
    EXPECT_EQ(r.termino.codigo, 0) << r.saida;
    std::string saida = r.saida;
    std::erase(saida, '\r');  // the console's line ends on Windows
    return saida;
  }

  // Status the window reports in its replies; tests switch it to see the reply follow.
  bool statusT = true;
  // Exceptions raised while handling a message land here through the endpoint's error callback
  // instead of escaping, so tests can count them.
  std::vector<std::string> erros;
  platform::Endpoint janela{kClasseAtualizador,
                            [this](const platform::MensagemJanela& m) {
                              WMCopyData_RV(m, janela.handle(), chaves, statusT);
                              return 0;
                            },
                            [this](const std::exception& e) { erros.push_back(e.what()); }};
};

// With the right token the reply echoes it and carries the status: T while statusT is true, F once
// it is cleared.
TEST_F(Requisicoes, TokenCertoRecebeOTokenEOStatusDoAtualizador) {
  const std::string saida = Pede({});
  EXPECT_EQ(saida.rfind("resposta token=" + chaves.Handshake, 0), 0u) << saida;
  EXPECT_NE(saida.find(" ativado= status=T\n"), std::string::npos) << saida;
  statusT = false;
  EXPECT_NE(Pede({}).find(" ativado= status=F\n"), std::string::npos);
}

// A token made for another handle gets the refusal NAO_ATIVADO with ativado=F and an empty status.
TEST_F(Requisicoes, TokenDeOutroHandleERecusadoNoHandleDoPrimeiroCampo) {
  EXPECT_EQ(Pede({"--token", chaves.Handshake + "999"}), "resposta token=NAO_ATIVADO ativado=F status=\n");
}

// An empty first field sends the reply to handle 0, where nobody receives it, whether the token is
// plausible or wrong, and no error is recorded.
TEST_F(Requisicoes, PrimeiroCampoVazioVaiAoHandleZeroESePerde) {
  EXPECT_EQ(Pede({"--handle", "", "--token", chaves.Handshake + "000000"}), "sem resposta\n");
  EXPECT_EQ(Pede({"--handle", "", "--token", "errado"}), "sem resposta\n");
  EXPECT_TRUE(erros.empty());
}

// "12a" fails integer conversion: exactly one error is recorded and no reply is sent.
TEST_F(Requisicoes, PrimeiroCampoQueNaoENumeroEErroDeConversaoSemResposta) {
  EXPECT_EQ(Pede({"--handle", "12a", "--token", chaves.Handshake + "12a"}), "sem resposta\n");
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_EQ(erros[0], "'12a' não é um valor inteiro válido");
}

// The authorization request is 242 bytes; one byte short, DecideAutorizacao gives no decision at
// all instead of a refusal.
TEST_F(Mensagens, PedidoCurtoDemaisNaoTemResposta) {
  const TEvCriptografa cifra(chaves.CripAutentica);
  const std::string pedido = MontaPedidoAutorizacao(cifra, {"1234", chaves.Handshake + "999"});
  EXPECT_TRUE(DecideAutorizacao(pedido, chaves, true));
  EXPECT_EQ(DecideAutorizacao(pedido.substr(0, 241), chaves, true), std::nullopt);
}

}  // namespace
}  // namespace kova::schedule

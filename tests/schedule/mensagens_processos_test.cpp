// The connected-users query and the authorization replies, against the peer
// programs of tools/mensagens running as processes.
#include "schedule/mensagens_processos.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include "config/renovador.h"
#include "errors/erro.h"
#include "ipc_teste.h"
#include "platform/descritor.h"
#include "schedule/registros_mensagem.h"

namespace kova::schedule {
namespace {

using namespace std::chrono_literals;

TEST(VersaoDaConsulta, DaLegendaAPartirDoOitavoCaractereAteVinte) {
  EXPECT_EQ(VersaoDaConsulta("8.0.26.1"), "8.0.26.1 [*.zip]");
  EXPECT_EQ(VersaoDaConsulta("8.21.14.418"), "8.21.14.418 [*.zip]");
  EXPECT_EQ(VersaoDaConsulta("8.21.14.4180"), "8.21.14.4180 [*.zip");
  EXPECT_EQ(VersaoDaConsulta(""), "[*.zip]");
}

class Mensagens : public ::testing::Test {
 protected:
  testes::PastaMensagensTemp pasta;
  testes::PastaTemp aux;
  const config::Renovador renovador;
  const ChavesMensagens chaves{renovador.CHAVES.CripAutentica, renovador.CHAVES.Handshake};
};

TEST_F(Mensagens, SemProgramaServidorNinguemEstaConectado) { EXPECT_EQ(VerificaServidor(0, "8.0.26.1"), 0); }

TEST_F(Mensagens, ProgramaServidorRespondeOsUsuariosConectados) {
  const auto registro = aux / "servidor.txt";
  testes::ParMensagens servidor("kova-servidor-conexoes", {"--usuarios", "3", "--registro", registro.string()},
                                kClasseServidor);
  EXPECT_EQ(VerificaServidor(77, "8.21.14.418"), 3);
  EXPECT_EQ(testes::PastaTemp::le(registro), "consulta programa=Atualizador versao=8.21.14.418 [*.zip] bytes=114\n");
}

// Any doubt about the connected users is a refusal, never "nobody connected":
// the server program's window reached from another environment answers; one
// that is stopped, whose queue is full, or a process of it this account cannot
// ask, raises with the reason.
TEST_F(Mensagens, DuvidaSobreOsUsuariosEUmaRecusa) {
  struct Caso {
    const char* nome;
    std::function<void(testes::ParMensagens&)> prepara;
    bool emExecucao;
    std::optional<std::string> erro;  // nullopt: answers 3
  };
  std::vector<platform::Descritor> fila;
  const Caso casos[] = {
      {"outro XDG_RUNTIME_DIR", [](testes::ParMensagens&) { ::unsetenv("XDG_RUNTIME_DIR"); }, false, std::nullopt},
      {"parado", [](testes::ParMensagens& s) { ::kill(s.pid(), SIGSTOP); }, false, kServidorSemResposta},
      {"fila cheia",
       [&](testes::ParMensagens& s) {
         ::kill(s.pid(), SIGSTOP);
         for (const auto& e : std::filesystem::directory_iterator(platform::PastaEndpoints()))
           for (int i = 0; i < 64; ++i) {
             platform::Descritor c(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0));
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             std::strncpy(a.sun_path, e.path().c_str(), sizeof a.sun_path - 1);
             if (::connect(c.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) break;
             fila.push_back(std::move(c));
           }
       },
       false, kServidorOcupado},
      {"processo sem janela ao alcance", nullptr, true, kServidorInacessivel},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ::setenv("XDG_RUNTIME_DIR", (aux / "sessao").c_str(), 1);
    std::unique_ptr<testes::ParMensagens> servidor;
    if (c.prepara) {
      servidor = std::make_unique<testes::ParMensagens>("kova-servidor-conexoes",
                                                        std::vector<std::string>{"--usuarios", "3"}, kClasseServidor);
      c.prepara(*servidor);
    }
    try {
      EXPECT_EQ(VerificaServidor(
                    77, "8.0.26.1", [&] { return c.emExecucao; }, 300ms),
                3);
      EXPECT_FALSE(c.erro);
    } catch (const errors::Erro& e) {
      EXPECT_EQ(c.erro.value_or("sem erro"), e.what());
    }
    if (servidor) ::kill(servidor->pid(), SIGCONT);
    fila.clear();
    ::unsetenv("XDG_RUNTIME_DIR");
  }
}

// The updater's window answering requests, as the main window does.
class Requisicoes : public Mensagens {
 protected:
  // The requester's output (its replies) with the updater's window serving meanwhile.
  std::string Pede(const std::vector<std::string>& argumentos) {
    std::vector<std::string> argv{testes::ProgramaPar("kova-requisitante")};
    argv.insert(argv.end(), argumentos.begin(), argumentos.end());
    const auto r = platform::ExecutaCapturando(argv, "", [] { platform::AtendeMensagens(10ms); });
    EXPECT_EQ(r.termino.codigo, 0) << r.saida;
    return r.saida;
  }

  bool statusT = true;
  std::vector<std::string> erros;
  platform::Endpoint janela{kClasseAtualizador,
                            [this](const platform::MensagemJanela& m) {
                              WMCopyData_RV(m, janela.handle(), chaves, statusT);
                              return 0;
                            },
                            [this](const std::exception& e) { erros.push_back(e.what()); }};
};

TEST_F(Requisicoes, TokenCertoRecebeOTokenEOStatusDoAtualizador) {
  const std::string saida = Pede({});
  EXPECT_EQ(saida.rfind("resposta token=" + chaves.Handshake, 0), 0u) << saida;
  EXPECT_NE(saida.find(" ativado= status=T\n"), std::string::npos) << saida;
  statusT = false;
  EXPECT_NE(Pede({}).find(" ativado= status=F\n"), std::string::npos);
}

TEST_F(Requisicoes, TokenDeOutroHandleERecusadoNoHandleDoPrimeiroCampo) {
  EXPECT_EQ(Pede({"--token", chaves.Handshake + "999"}), "resposta token=NAO_ATIVADO ativado=F status=\n");
}

TEST_F(Requisicoes, PrimeiroCampoVazioVaiAoHandleZeroESePerde) {
  EXPECT_EQ(Pede({"--handle", "", "--token", chaves.Handshake + "000000"}), "sem resposta\n");
  EXPECT_EQ(Pede({"--handle", "", "--token", "errado"}), "sem resposta\n");
  EXPECT_TRUE(erros.empty());
}

TEST_F(Requisicoes, PrimeiroCampoQueNaoENumeroEErroDeConversaoSemResposta) {
  EXPECT_EQ(Pede({"--handle", "12a", "--token", chaves.Handshake + "12a"}), "sem resposta\n");
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_EQ(erros[0], "'12a' não é um valor inteiro válido");
}

TEST_F(Mensagens, PedidoCurtoDemaisNaoTemResposta) {
  const TEvCriptografa cifra(chaves.CripAutentica);
  const std::string pedido = MontaPedidoAutorizacao(cifra, {"1234", chaves.Handshake + "999"});
  EXPECT_TRUE(DecideAutorizacao(pedido, chaves, true));
  EXPECT_EQ(DecideAutorizacao(pedido.substr(0, 241), chaves, true), std::nullopt);
}

}  // namespace
}  // namespace kova::schedule

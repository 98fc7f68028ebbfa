// The connected-users query where the POSIX endpoints can be stopped, flooded
// or reached from another session.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include "errors/erro.h"
#include "mensagens_teste.h"
#include "platform/descritor.h"

namespace kova::schedule {
namespace {

using namespace std::chrono_literals;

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

}  // namespace
}  // namespace kova::schedule

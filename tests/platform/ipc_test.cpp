// Window messages over the per-user endpoint folder, with real sockets.
#include "platform/ipc.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <vector>

#include "errors/erro.h"
#include "ipc_teste.h"
#include "platform/descritor.h"

namespace kova::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Ipc : public ::testing::Test {
 protected:
  testes::PastaMensagensTemp pasta;
};

sockaddr_un EnderecoDe(const fs::path& p) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, p.c_str(), sizeof a.sun_path - 1);
  return a;
}

// A socket file bound at `p`; listening when asked, otherwise left as a dead process leaves it.
Descritor SocketEm(const fs::path& p, bool escutando) {
  Descritor s(::socket(AF_UNIX, SOCK_STREAM, 0));
  const auto a = EnderecoDe(p);
  if (::bind(s.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return Descritor();
  if (escutando) ::listen(s.get(), 4);
  return s;
}

Descritor ConectaEm(const fs::path& p) {
  Descritor c(::socket(AF_UNIX, SOCK_STREAM, 0));
  const auto a = EnderecoDe(p);
  if (::connect(c.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return Descritor();
  return c;
}

fs::path SocketDe(const Endpoint& e) { return PastaEndpoints() / (e.classe() + "." + std::to_string(e.handle())); }

TEST_F(Ipc, MensagemChegaComRemetenteEDadosEORetornoVolta) {
  MensagemJanela recebida;
  Endpoint destino("TfDestino", [&](const MensagemJanela& m) {
    recebida = m;
    return -static_cast<std::int64_t>(m.dados.size());
  });
  ASSERT_EQ(FindWindow("TfDestino"), destino.handle());
  EXPECT_EQ(FindWindow("TfOutra"), std::nullopt);

  MensagemJanela m;
  m.remetente = 42;
  m.dwData = 7;
  m.dados = std::string("a\0b\xff", 4);
  EXPECT_EQ(SendMessage(destino.handle(), m), -4);
  EXPECT_EQ(recebida.tipo, TipoMensagem::CopyData);
  EXPECT_EQ(recebida.remetente, 42);
  EXPECT_EQ(recebida.dwData, 7u);
  EXPECT_EQ(recebida.dados, m.dados);

  EXPECT_TRUE(SetForegroundWindow(destino.handle()));
  EXPECT_EQ(recebida.tipo, TipoMensagem::TrazParaFrente);
}

TEST_F(Ipc, JanelaFechadaOuInexistenteNaoRecebe) {
  Janela h;
  {
    Endpoint e("TfFechada", [](const MensagemJanela&) { return 1; });
    h = e.handle();
  }
  EXPECT_EQ(FindWindow("TfFechada"), std::nullopt);
  EXPECT_EQ(SendMessage(h, {}), std::nullopt);
  EXPECT_EQ(SendMessage(0, {}), std::nullopt);
  EXPECT_TRUE(fs::is_empty(PastaEndpoints()));
}

// The receiver answers by sending to the sender, which gets it before its own send returns.
TEST_F(Ipc, RespostaEnviadaDuranteOEnvioChegaAntesDeleVoltar) {
  std::string resposta;
  Endpoint pedinte("TfPedinte", [&](const MensagemJanela& m) {
    resposta = m.dados;
    return 0;
  });
  Endpoint atendente("TfAtendente", [&](const MensagemJanela& m) {
    MensagemJanela r;
    r.remetente = atendente.handle();
    r.dados = "resposta a " + m.dados;
    return SendMessage(m.remetente, r).value_or(-1) == 0 ? 5 : -1;
  });
  MensagemJanela m;
  m.remetente = pedinte.handle();
  m.dados = "pedido";
  EXPECT_EQ(SendMessage(atendente.handle(), m), 5);
  EXPECT_EQ(resposta, "resposta a pedido");
}

TEST_F(Ipc, SocketDeProcessoMortoEIgnoradoERemovido) {
  const fs::path morto = PastaEndpoints() / "TfMorta.12345";
  ASSERT_TRUE(SocketEm(morto, false).valido());
  ASSERT_TRUE(fs::exists(morto));
  EXPECT_EQ(FindWindow("TfMorta"), std::nullopt);
  EXPECT_FALSE(fs::exists(morto));
  ASSERT_TRUE(SocketEm(morto, false).valido());
  EXPECT_EQ(SendMessage(12345, {}), std::nullopt);
  EXPECT_FALSE(fs::exists(morto));
}

TEST_F(Ipc, QuemNaoRespondeContaComoSemResposta) {
  auto mudo = SocketEm(PastaEndpoints() / "TfMuda.777", true);
  EXPECT_EQ(FindWindow("TfMuda"), 777);
  EXPECT_EQ(SendMessage(777, {}, 200ms), std::nullopt);
}

TEST_F(Ipc, QuadroGrandeDemaisERecusadoSemLerOsDados) {
  int chamadas = 0;
  Endpoint e("TfLimite", [&](const MensagemJanela&) { return ++chamadas; });
  MensagemJanela m;
  m.dados.assign(kMaximoDados, 'x');
  EXPECT_EQ(SendMessage(e.handle(), m), 1);
  m.dados += 'x';
  EXPECT_EQ(SendMessage(e.handle(), m), std::nullopt);

  // A header announcing more than the bound: the receiver closes without waiting for the data.
  auto c = ConectaEm(SocketDe(e));
  ASSERT_TRUE(c.valido());
  const std::string cabecalho = MontaQuadro(m).substr(0, kTamanhoCabecalho);
  ASSERT_EQ(::send(c.get(), cabecalho.data(), cabecalho.size(), MSG_NOSIGNAL), ssize_t(cabecalho.size()));
  e.Atende();
  char b;
  EXPECT_EQ(::recv(c.get(), &b, 1, 0), 0);
  EXPECT_EQ(chamadas, 1);
}

TEST_F(Ipc, ErroNoTratadorVaiAoTratadorDeErrosEORemetenteRecebeZero) {
  std::string erro;
  Endpoint e(
      "TfErro", [](const MensagemJanela&) -> std::int64_t { throw errors::ErroConversao("não é um número"); },
      [&](const std::exception& ex) { erro = ex.what(); });
  EXPECT_EQ(SendMessage(e.handle(), {}), 0);
  EXPECT_EQ(erro, "não é um número");
}

// Where this process's account keeps its windows under the test's root.
fs::path PastaDaConta(const testes::PastaMensagensTemp& pasta) {
  if (::geteuid() == 0) return pasta.raiz() / "run/kova";
  const fs::path execucao = pasta.raiz() / "run/user" / std::to_string(::geteuid());
  fs::create_directories(execucao);
  fs::permissions(execucao, fs::perms::owner_all);
  return execucao / "kova";
}

TEST_F(Ipc, PastaQueNaoEDoUsuarioOuEstaAbertaERecusada) {
  const fs::path kova = PastaDaConta(pasta);
  fs::create_directory(kova);
  ::chmod(kova.c_str(), 0755);
  EXPECT_THROW(PastaEndpoints(), errors::Erro);
  fs::remove(kova);
  fs::create_directory(pasta.raiz() / "outra");
  ::chmod((pasta.raiz() / "outra").c_str(), 0700);
  fs::create_directory_symlink(pasta.raiz() / "outra", kova);
  EXPECT_THROW(PastaEndpoints(), errors::Erro);
  EXPECT_THROW(Endpoint("TfQualquer", [](const MensagemJanela&) { return 0; }), errors::Erro);
}

// What `f` gives when run in a child process as nobody (empty when it could not run).
std::string ComoNobody(const std::function<std::string()>& f) {
  const passwd* nobody = ::getpwnam("nobody");
  if (!nobody) return "";
  int canal[2];
  if (::pipe(canal) != 0) return "";
  const pid_t filho = ::fork();
  if (filho == 0) {
    ::close(canal[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(10);
    std::string r;
    try {
      r = f();
    } catch (const std::exception& e) {
      r = std::string("erro: ") + e.what();
    }
    ::_exit(::write(canal[1], r.data(), r.size()) == ssize_t(r.size()) ? 0 : 11);
  }
  ::close(canal[1]);
  std::string r;
  char b[512];
  for (ssize_t k; (k = ::read(canal[0], b, sizeof b)) > 0;) r.append(b, static_cast<std::size_t>(k));
  ::close(canal[0]);
  ::waitpid(filho, nullptr, 0);
  return r;
}

// The account's folder follows from its uid alone: XDG_RUNTIME_DIR (a
// service has none; sudo keeps the caller's) plays no part, root never
// creates anything in another account's folders, and a name taken in /tmp by
// another account blocks nobody.
TEST_F(Ipc, PastaDaContaVemDoUidENinguemABloqueia) {
  if (::geteuid() != 0) GTEST_SKIP() << "precisa de root para rodar um processo como outro usuário";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const std::string uid = std::to_string(nobody->pw_uid);
  const fs::path execucao = pasta.raiz() / "run/user" / uid, simples = pasta.raiz() / "tmp" / ("kova-" + uid);
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    std::string esperada;  // the folder, or its prefix when it ends in '*'
  };
  const Caso casos[] = {
      {"pasta de execução da conta",
       [&] {
         fs::create_directory(execucao);
         ::chown(execucao.c_str(), nobody->pw_uid, nobody->pw_gid);
         ::chmod(execucao.c_str(), 0700);
       },
       (execucao / "kova").string()},
      {"sem pasta de execução", [] {}, simples.string()},
      {"pasta de execução de outra conta",
       [&] {
         fs::create_directory(execucao);
         ::chmod(execucao.c_str(), 0700);
       },
       simples.string()},
      {"nome em /tmp tomado por outra conta",
       [&] {
         fs::create_directory(simples);
         ::chmod(simples.c_str(), 0700);
       },
       simples.string() + ".*"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove_all(execucao);
    fs::remove_all(simples);
    for (const auto& e : fs::directory_iterator(pasta.raiz() / "tmp")) fs::remove_all(e.path());
    c.prepara();
    ::setenv("XDG_RUNTIME_DIR", pasta.raiz().c_str(), 1);  // root's folder: never used by another account
    const std::string r = ComoNobody([] {
      Endpoint e("TfConta", [](const MensagemJanela&) { return 42; });
      ::unsetenv("XDG_RUNTIME_DIR");  // as in a service: the window is still found
      const auto h = FindWindow("TfConta");
      return PastaEndpoints().string() + "|" + std::to_string(h ? SendMessage(*h, {}).value_or(-1) : -2);
    });
    ::unsetenv("XDG_RUNTIME_DIR");
    const auto barra = r.find('|');
    ASSERT_NE(barra, std::string::npos) << r;
    const std::string folder = r.substr(0, barra);
    if (c.esperada.back() == '*')
      EXPECT_EQ(folder.rfind(c.esperada.substr(0, c.esperada.size() - 1), 0), 0u) << folder;
    else
      EXPECT_EQ(folder, c.esperada);
    EXPECT_EQ(r.substr(barra + 1), "42");
  }
  // Root's own windows: in its folder under /run, whatever XDG_RUNTIME_DIR says.
  ::setenv("XDG_RUNTIME_DIR", execucao.c_str(), 1);
  Endpoint raiz("TfRaiz", [](const MensagemJanela&) { return 7; });
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(PastaEndpoints(), pasta.raiz() / "run/kova");
  EXPECT_EQ(SendMessage(FindWindow("TfRaiz").value_or(0), {}), 7);
  EXPECT_FALSE(fs::exists(execucao / "kova"));
}

// A window that exists but cannot take the message is told apart from no window.
TEST_F(Ipc, JanelaComFilaCheiaContaComoSemResposta) {
  auto cheia = SocketEm(PastaEndpoints() / "TfCheia.778", true);  // backlog 4, never accepted
  std::vector<Descritor> fila;
  for (int i = 0; i < 64; ++i) {
    Descritor c(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0));
    const auto a = EnderecoDe(PastaEndpoints() / "TfCheia.778");
    if (::connect(c.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) break;
    fila.push_back(std::move(c));
  }
  const auto r = ProcuraJanela("TfCheia");
  EXPECT_EQ(r.viva, std::nullopt);
  EXPECT_TRUE(r.semResposta);
  EXPECT_TRUE(fs::exists(PastaEndpoints() / "TfCheia.778"));
  const auto nenhuma = ProcuraJanela("TfNenhuma");
  EXPECT_FALSE(nenhuma.viva || nenhuma.semResposta);
}

// Peers of another user: the receiver refuses them even when the folder lets them in,
// and a sender ignores their sockets. Needs root to run a child as another user.
TEST_F(Ipc, ParDeOutroUsuarioERecusado) {
  if (::geteuid() != 0) GTEST_SKIP() << "precisa de root para rodar um processo como outro usuário";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  int chamadas = 0;
  Endpoint e("TfAlvo", [&](const MensagemJanela&) { return ++chamadas; });
  const fs::path dir = PastaEndpoints();
  const fs::path alvo = SocketDe(e);
  ::chmod(pasta.raiz().c_str(), 0711);
  ::chmod(dir.c_str(), 0777);
  ::chmod(alvo.c_str(), 0666);
  int canal[2];
  ASSERT_EQ(::pipe(canal), 0);
  const pid_t filho = ::fork();
  if (filho == 0) {
    // As nobody: listen as "TfAlheia.99", then send a frame to the window above.
    ::close(canal[0]);
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(10);
    auto alheia = SocketEm(dir / "TfAlheia.99", true);
    auto c = ConectaEm(alvo);
    const std::string q = MontaQuadro({});
    std::int64_t r;
    const bool enviou = ::send(c.get(), q.data(), q.size(), MSG_NOSIGNAL) == ssize_t(q.size());
    const char respondeu = enviou && ::recv(c.get(), &r, sizeof r, MSG_WAITALL) == sizeof r ? '1' : '0';
    // A send cut short by the receiver closing also counts as no answer.
    const char estado = !alheia.valido() ? 'a' : !c.valido() ? 'c' : respondeu;
    if (::write(canal[1], &estado, 1) != 1) ::_exit(11);
    ::pause();  // keeps listening until the parent ends it
    ::_exit(0);
  }
  ::close(canal[1]);
  // Serve until the child tells whether it got an answer.
  pollfd p{canal[0], POLLIN, 0};
  while (::poll(&p, 1, 0) == 0) AtendeMensagens(50ms);
  char respondeu = 'x';
  EXPECT_EQ(::read(canal[0], &respondeu, 1), 1);
  ::close(canal[0]);
  ::chmod(dir.c_str(), 0700);
  EXPECT_EQ(respondeu, '0');
  EXPECT_EQ(chamadas, 0);
  EXPECT_EQ(FindWindow("TfAlheia"), std::nullopt);
  EXPECT_EQ(SendMessage(99, {}), std::nullopt);
  EXPECT_TRUE(fs::exists(dir / "TfAlheia.99"));
  ::kill(filho, SIGKILL);
  ::waitpid(filho, nullptr, 0);
}

}  // namespace
}  // namespace kova::platform

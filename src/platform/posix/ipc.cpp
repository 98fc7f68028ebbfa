#include "platform/ipc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "errors/erro.h"
#include "platform/descritor.h"

namespace kova::platform {

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A sender that stalls inside its frame holds the receiver no longer than this.
constexpr milliseconds kTempoLeituraQuadro{5000};
// Handles are pid * 512 + n: below 2^31 for every Linux pid, so the suite's
// programs read them back as a 32-bit integer.
constexpr int kJanelasPorProcesso = 511;

struct Cabecalho {
  std::uint32_t tipo;
  std::uint32_t tamanho;
  std::int64_t remetente;
  std::uint64_t dwData;
};
static_assert(sizeof(Cabecalho) == kTamanhoCabecalho);

// The endpoints of this process, served while one of its sends waits.
std::vector<Endpoint*>& Endpoints() {
  static std::vector<Endpoint*> e;
  return e;
}

Endpoint* EndpointDe(int fd) {
  for (auto* e : Endpoints())
    if (e->descritor() == fd) return e;
  return nullptr;
}

Janela NovoHandle() {
  static int sequencia = 0;
  const Janela base = static_cast<Janela>(::getpid()) * (kJanelasPorProcesso + 1);
  for (int i = 0; i < kJanelasPorProcesso; ++i) {
    sequencia = sequencia % kJanelasPorProcesso + 1;
    const Janela h = base + sequencia;
    if (std::none_of(Endpoints().begin(), Endpoints().end(), [h](auto* e) { return e->handle() == h; })) return h;
  }
  throw errors::Erro("Janelas de mensagens demais abertas neste processo.");
}

std::string Falha(const std::string& texto) { return texto + ": " + std::strerror(errno); }

std::optional<sockaddr_un> Endereco(const fs::path& p) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string s = p.string();
  if (s.size() >= sizeof a.sun_path) return std::nullopt;
  std::memcpy(a.sun_path, s.c_str(), s.size() + 1);
  return a;
}

bool MesmoUsuario(int fd) {
  ucred c{};
  socklen_t n = sizeof c;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &c, &n) == 0 && c.uid == ::geteuid();
}

void DefineTempo(int fd, int opcao, milliseconds t) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(t.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((t.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, opcao, &tv, sizeof tv);
}

// Reads up to n bytes; fewer at the end of the stream, an error or the time-out.
std::size_t LeAte(int fd, char* p, std::size_t n) {
  std::size_t feito = 0;
  while (feito < n) {
    const ssize_t r = ::recv(fd, p + feito, n - feito, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    feito += static_cast<std::size_t>(r);
  }
  return feito;
}

bool EnviaTudo(int fd, std::string_view d) {
  while (!d.empty()) {
    const ssize_t r = ::send(fd, d.data(), d.size(), MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    d.remove_prefix(static_cast<std::size_t>(r));
  }
  return true;
}

// "/run" and "/tmp", or the folders of the same names under KOVA_RAIZ_MENSAGENS (tests).
fs::path Raiz(const char* nome) {
  const char* raiz = std::getenv("KOVA_RAIZ_MENSAGENS");
  return raiz && *raiz == '/' ? fs::path(raiz) / nome : fs::path("/") / nome;
}

// A real folder of this user that nobody else may enter or write.
bool PastaPropria(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

fs::path CriaPropria(const fs::path& pasta) {
  if (::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST)
    throw errors::Erro(Falha("Não foi possível criar a pasta de mensagens " + pasta.string()));
  if (!PastaPropria(pasta))
    throw errors::Erro("A pasta de mensagens " + pasta.string() +
                       " não pertence a este usuário ou está aberta a outros.");
  return pasta;
}

// The account's runtime folder (/run/user/<uid>) when the system keeps one for it.
std::optional<fs::path> PastaDeExecucao() {
  const fs::path p = Raiz("run") / "user" / std::to_string(::geteuid());
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022))
    return std::nullopt;
  return p;
}

// This user's folders in /tmp: "kova-<uid>", or "kova-<uid>.XXXXXX" when another
// account took that name first. In name order, the plain name first.
std::vector<fs::path> PastasTemporarias() {
  const std::string prefixo = "kova-" + std::to_string(::geteuid());
  std::vector<fs::path> r;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(Raiz("tmp"), ec)) {
    const std::string nome = e.path().filename().string();
    if ((nome == prefixo || nome.rfind(prefixo + ".", 0) == 0) && PastaPropria(e.path())) r.push_back(e.path());
  }
  std::sort(r.begin(), r.end());
  return r;
}

// Where this account's windows live; `cria`: the folder is made when missing.
// Root: /run/kova. Others: their runtime folder + /kova, else a folder in /tmp.
// The environment (XDG_RUNTIME_DIR, sudo) plays no part, so a service and a
// login session of one account meet in the same folder, and root never
// creates anything in another account's folders.
std::vector<fs::path> PastasDaConta(bool cria) {
  if (::geteuid() == 0) {
    const fs::path p = Raiz("run") / "kova";
    if (cria) return {CriaPropria(p)};
    return {p};
  }
  if (auto execucao = PastaDeExecucao()) {
    const fs::path p = *execucao / "kova";
    if (cria) return {CriaPropria(p)};
    return {p};
  }
  auto existentes = PastasTemporarias();
  if (!existentes.empty() || !cria) return existentes;
  const fs::path simples = Raiz("tmp") / ("kova-" + std::to_string(::geteuid()));
  if (::mkdir(simples.c_str(), 0700) == 0) return {CriaPropria(simples)};
  if (errno != EEXIST) throw errors::Erro(Falha("Não foi possível criar a pasta de mensagens " + simples.string()));
  // Taken by another account: a name nobody can guess beforehand. Senders look in all of ours.
  std::string modelo = simples.string() + ".XXXXXX";
  if (!::mkdtemp(modelo.data()))
    throw errors::Erro(Falha("Não foi possível criar a pasta de mensagens " + simples.string()));
  return {CriaPropria(modelo)};
}

struct Socket {
  fs::path caminho;
  std::string classe;
  Janela handle;
};

// "<class>.<handle>" sockets of this user in `pasta`.
void AcrescentaSockets(const fs::path& pasta, std::vector<Socket>& r) {
  std::error_code ec;
  for (const auto& entrada : fs::directory_iterator(pasta, ec)) {
    const std::string nome = entrada.path().filename().string();
    const auto ponto = nome.rfind('.');
    if (ponto == std::string::npos || ponto == 0 || nome.size() - ponto - 1 > 18) continue;
    const std::string numero = nome.substr(ponto + 1);
    if (numero.empty() || !std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    struct stat st {};
    if (::lstat(entrada.path().c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) continue;
    r.push_back({entrada.path(), nome.substr(0, ponto), std::stoll(numero)});
  }
}

// The sockets of every folder of this account.
std::vector<Socket> Sockets() {
  std::vector<Socket> r;
  for (const auto& pasta : PastasDaConta(false)) AcrescentaSockets(pasta, r);
  return r;
}

// A connection to a live endpoint of this user; a socket nobody listens on
// any more (its process died) is removed. `vivo` (when given) says whether
// something still listens there: a full queue or a peer of another user.
Descritor Conecta(const fs::path& p, bool* vivo = nullptr) {
  if (vivo) *vivo = false;
  const auto a = Endereco(p);
  if (!a) return Descritor();
  // Non-blocking: a receiver whose queue is full is busy, not waited for.
  Descritor c(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!c.valido()) return Descritor();
  int r;
  do {
    r = ::connect(c.get(), reinterpret_cast<const sockaddr*>(&*a), sizeof *a);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    if (errno == ECONNREFUSED || errno == ENOENT)
      ::unlink(p.c_str());
    else if (vivo)
      *vivo = true;
    return Descritor();
  }
  if (!MesmoUsuario(c.get())) {
    if (vivo) *vivo = true;
    return Descritor();
  }
  ::fcntl(c.get(), F_SETFL, ::fcntl(c.get(), F_GETFL) & ~O_NONBLOCK);
  return c;
}

Descritor ConectaJanela(Janela h) {
  if (h <= 0) return Descritor();
  for (const auto& s : Sockets())
    if (s.handle == h)
      if (auto c = Conecta(s.caminho); c.valido()) return c;
  return Descritor();
}

std::vector<pollfd> Aguardando(std::vector<pollfd> fds) {
  for (auto* e : Endpoints()) fds.push_back({e->descritor(), POLLIN, 0});
  return fds;
}

void AtendeProntos(const std::vector<pollfd>& fds, std::size_t desde) {
  for (std::size_t i = desde; i < fds.size(); ++i)
    if (fds[i].revents & POLLIN)
      if (auto* e = EndpointDe(fds[i].fd)) e->Atende();
}

int Espera(std::vector<pollfd>& fds, milliseconds limite) {
  const auto ms = std::clamp<milliseconds::rep>(limite.count(), 0, INT_MAX);
  const int n = ::poll(fds.data(), fds.size(), static_cast<int>(ms));
  return n < 0 && errno == EINTR ? 0 : n;
}

// The receiver's result, serving this process's endpoints meanwhile.
std::optional<std::int64_t> EsperaResultado(int fd, Relogio::time_point prazo) {
  char bytes[sizeof(std::int64_t)];
  std::size_t lidos = 0;
  for (;;) {
    const auto resta = std::chrono::duration_cast<milliseconds>(prazo - Relogio::now());
    if (resta.count() <= 0) return std::nullopt;
    auto fds = Aguardando({{fd, POLLIN, 0}});
    const int n = Espera(fds, resta);
    if (n < 0) return std::nullopt;
    if (n == 0) continue;
    if (fds[0].revents) {
      const ssize_t r = ::recv(fd, bytes + lidos, sizeof bytes - lidos, MSG_DONTWAIT);
      if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) return std::nullopt;
      if (r > 0) lidos += static_cast<std::size_t>(r);
      if (lidos == sizeof bytes) {
        std::int64_t v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
      }
    }
    AtendeProntos(fds, 1);
  }
}

}  // namespace

fs::path PastaEndpoints() { return PastasDaConta(true).front(); }

std::string MontaQuadro(const MensagemJanela& m) {
  const Cabecalho h{static_cast<std::uint32_t>(m.tipo), static_cast<std::uint32_t>(m.dados.size()), m.remetente,
                    m.dwData};
  std::string q(sizeof h, '\0');
  std::memcpy(q.data(), &h, sizeof h);
  return q + m.dados;
}

Endpoint::Endpoint(std::string classe, Tratador tratador, TratadorErro aoErro)
    : classe_(std::move(classe)), tratador_(std::move(tratador)), aoErro_(std::move(aoErro)) {
  if (classe_.empty() || classe_.find_first_of("/.") != std::string::npos)
    throw errors::Erro("Classe de janela inválida: " + classe_);
  handle_ = NovoHandle();
  caminho_ = PastaEndpoints() / (classe_ + "." + std::to_string(handle_));
  // Bound and listening under a name FindWindow ignores, then renamed: a probe
  // that came between bind and listen would take the socket for a dead one.
  const fs::path provisorio = caminho_.string() + ".novo";
  const auto a = Endereco(provisorio);
  if (!a) throw errors::Erro("Caminho longo demais para a janela de mensagens: " + caminho_.string());
  Descritor s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  ::unlink(provisorio.c_str());
  // rename replaces a socket of the same name left by a dead process that had our pid.
  if (!s.valido() || ::bind(s.get(), reinterpret_cast<const sockaddr*>(&*a), sizeof *a) != 0 ||
      ::listen(s.get(), 16) != 0 || ::rename(provisorio.c_str(), caminho_.c_str()) != 0) {
    const std::string erro = Falha("Não foi possível abrir a janela de mensagens " + caminho_.string());
    ::unlink(provisorio.c_str());
    throw errors::Erro(erro);
  }
  fd_ = s.solta();
  Endpoints().push_back(this);
}

Endpoint::~Endpoint() {
  auto& e = Endpoints();
  e.erase(std::remove(e.begin(), e.end(), this), e.end());
  ::close(fd_);
  ::unlink(caminho_.c_str());
}

void Endpoint::Atende() {
  for (;;) {
    const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0 && errno == EINTR) continue;
    if (c < 0) return;
    AtendeConexao(c);
  }
}

void Endpoint::AtendeConexao(int conexao) {
  Descritor c(conexao);
  if (!MesmoUsuario(c.get())) return;
  DefineTempo(c.get(), SO_RCVTIMEO, kTempoLeituraQuadro);
  DefineTempo(c.get(), SO_SNDTIMEO, kTempoLeituraQuadro);
  Cabecalho h{};
  // Nothing at all is FindWindow's probe.
  if (LeAte(c.get(), reinterpret_cast<char*>(&h), sizeof h) != sizeof h) return;
  if (h.tamanho > kMaximoDados) return;
  MensagemJanela m{static_cast<TipoMensagem>(h.tipo), h.remetente, h.dwData, std::string(h.tamanho, '\0')};
  if (LeAte(c.get(), m.dados.data(), m.dados.size()) != m.dados.size()) return;
  std::int64_t resultado = 0;
  std::exception_ptr erro;
  try {
    resultado = tratador_(m);
  } catch (const std::exception&) {
    erro = std::current_exception();
  }
  EnviaTudo(c.get(), std::string_view(reinterpret_cast<const char*>(&resultado), sizeof resultado));
  c.fecha();
  if (!erro) return;
  if (!aoErro_) std::rethrow_exception(erro);
  try {
    std::rethrow_exception(erro);
  } catch (const std::exception& e) {
    aoErro_(e);
  }
}

void AtendeMensagens(milliseconds limite) {
  auto fds = Aguardando({});
  if (fds.empty()) {
    ::poll(nullptr, 0, static_cast<int>(std::clamp<milliseconds::rep>(limite.count(), 0, INT_MAX)));
    return;
  }
  if (Espera(fds, limite) > 0) AtendeProntos(fds, 0);
}

JanelaProcurada ProcuraJanela(const std::string& classe) {
  JanelaProcurada r;
  for (const auto& s : Sockets()) {
    if (s.classe != classe) continue;
    bool vivo = false;
    if (Conecta(s.caminho, &vivo).valido()) return {s.handle, false};
    r.semResposta = r.semResposta || vivo;
  }
  return r;
}

std::optional<Janela> FindWindow(const std::string& classe) { return ProcuraJanela(classe).viva; }

std::optional<std::int64_t> SendMessage(Janela destino, const MensagemJanela& m, milliseconds limite) {
  if (m.dados.size() > kMaximoDados) return std::nullopt;
  const auto prazo = Relogio::now() + limite;
  Descritor c = ConectaJanela(destino);
  if (!c.valido()) return std::nullopt;
  DefineTempo(c.get(), SO_SNDTIMEO, limite);
  if (!EnviaTudo(c.get(), MontaQuadro(m))) return std::nullopt;
  return EsperaResultado(c.get(), prazo);
}

bool SetForegroundWindow(Janela destino, Janela remetente) {
  MensagemJanela m;
  m.tipo = TipoMensagem::TrazParaFrente;
  m.remetente = remetente;
  return SendMessage(destino, m).has_value();
}

}  // namespace kova::platform

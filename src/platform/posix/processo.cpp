/*
 * Starts programs with posix_spawn, waits for them, captures their output and lists running
 * processes from /proc. Dispara finds the program on PATH, sets up the child's folder, output and
 * signals, and hands back a pid that Processo owns. Espera and Terminou reap that pid and clear it
 * to -1. A Processo dropped unreaped leaves the pid to a detached waiting thread.
 */
#include "platform/processo.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

extern char** environ;

namespace kova::platform {

namespace {

Termino DeStatus(int status) {
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
  if (WIFSIGNALED(status)) return {false, WTERMSIG(status)};
  return {};
}

// posix_spawn attributes and file actions, released in every case.
struct Spawn {
  posix_spawn_file_actions_t acoes;
  posix_spawnattr_t attr;
  Spawn() {
    posix_spawn_file_actions_init(&acoes);
    posix_spawnattr_init(&attr);
  }
  ~Spawn() {
    posix_spawn_file_actions_destroy(&acoes);
    posix_spawnattr_destroy(&attr);
  }
  Spawn(const Spawn&) = delete;
  Spawn& operator=(const Spawn&) = delete;
};

// fecha closes early; the parent's write end of the pipe must be shut right after spawning.
struct Fd {
  int fd = -1;
  ~Fd() { fecha(); }
  void fecha() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// Returns -1 on empty argv, an unknown program, an unusable folder or a failed spawn. A saida that
// is not negative becomes the child's stdout and stderr.
pid_t Dispara(const std::vector<std::string>& argv, const std::string& pasta, int saida) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::string programa = ProcuraPrograma(argv[0]);
  if (programa.empty()) return -1;
  Spawn sp;
  if (!pasta.empty() && posix_spawn_file_actions_addchdir_np(&sp.acoes, pasta.c_str()) != 0) return -1;
  if (saida >= 0) {
    posix_spawn_file_actions_adddup2(&sp.acoes, saida, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&sp.acoes, saida, STDERR_FILENO);
  }
  // No other handle is inherited.
  posix_spawn_file_actions_addclosefrom_np(&sp.acoes, STDERR_FILENO + 1);
  // Signal dispositions and mask of the child start clean.
  sigset_t vazio, todos;
  sigemptyset(&vazio);
  sigfillset(&todos);
  posix_spawnattr_setsigmask(&sp.attr, &vazio);
  posix_spawnattr_setsigdefault(&sp.attr, &todos);
  posix_spawnattr_setflags(&sp.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, programa.c_str(), &sp.acoes, &sp.attr, args.data(), environ) != 0) return -1;
  return pid;
}

std::vector<std::string> LeArgumentos(const std::string& pid) {
  std::ifstream f("/proc/" + pid + "/cmdline", std::ios::binary);
  std::vector<std::string> r;
  // cmdline separates arguments with NUL bytes, so each getline up to '\0' yields one argument.
  for (std::string a; std::getline(f, a, '\0');) r.push_back(a);
  return r;
}

void Pausa() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

}  // namespace

std::string ProcuraPrograma(const std::string& nome) {
  if (nome.empty()) return "";
  // A name with a slash is a path and is only checked for execute permission, with no PATH search.
  if (nome.find('/') != std::string::npos) return ::access(nome.c_str(), X_OK) == 0 ? nome : "";
  const char* path = std::getenv("PATH");
  std::string lista = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t ini = 0;
  while (ini <= lista.size()) {
    std::size_t fim = lista.find(':', ini);
    if (fim == std::string::npos) fim = lista.size();
    std::string pasta = lista.substr(ini, fim - ini);
    // An empty PATH entry means the current folder. E.g. "/bin:" tries /bin, then ".", because ini
    // <= size lets the trailing colon produce a last empty entry.
    std::string c = (pasta.empty() ? std::string(".") : pasta) + "/" + nome;
    std::error_code ec;
    if (::access(c.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(c, ec)) return c;
    ini = fim + 1;
  }
  return "";
}

Processo::~Processo() {
  if (pid_ <= 0) return;
  // Nobody waits for it: a detached reaper keeps it from staying a zombie.
  pid_t pid = pid_;
  std::thread([pid] {
    int st;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// With a bomba, calls it and pauses 20 ms between non-blocking checks until the child is reaped or
// waitpid fails other than by EINTR. Without one, blocks in waitpid.
Termino Processo::Espera(const std::function<void()>& bomba) {
  if (pid_ <= 0) return {};
  int st = 0;
  if (bomba) {
    for (;;) {
      pid_t r = ::waitpid(pid_, &st, WNOHANG);
      if (r == pid_ || (r < 0 && errno != EINTR)) break;
      bomba();
      Pausa();
    }
  } else {
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  return DeStatus(st);
}

std::optional<Termino> Processo::Terminou() {
  if (pid_ <= 0) return std::nullopt;
  int st = 0;
  // While the child runs this returns nothing. Once it is reaped the pid is cleared, so no later
  // wait targets it.
  if (::waitpid(pid_, &st, WNOHANG) != pid_) return std::nullopt;
  pid_ = -1;
  return DeStatus(st);
}

Processo IniciaProcesso(const std::vector<std::string>& argv, const std::string& pasta) {
  return Processo(Dispara(argv, pasta, -1));
}

Processo IniciaPrograma(const std::vector<std::string>& argv, const std::string& pasta, ModoJanela, bool) {
  return IniciaProcesso(argv, pasta);
}

Resultado ExecutaCapturando(const std::vector<std::string>& argv, const std::string& pasta,
                            const std::function<void()>& bomba, const std::function<void(std::string_view)>& recebe) {
  Resultado r;
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return r;
  Fd leitura{p[0]}, escrita{p[1]};
  Processo proc(Dispara(argv, pasta, escrita.fd));
  // Without this close, read would never see end of file, since the parent would still hold a
  // writer.
  escrita.fecha();
  if (!proc.iniciado()) return r;
  r.iniciado = true;
  // Reads until the child has ended and the pipe is drained; a grandchild that
  // keeps the pipe open does not hold us once the child is gone.
  char buf[4096];
  std::optional<Termino> fim;
  for (;;) {
    pollfd pfd{leitura.fd, POLLIN, 0};
    // Waits up to 50 ms while the child runs; once it has ended, only drains what is already
    // buffered.
    int n = ::poll(&pfd, 1, fim ? 0 : 50);
    if (n < 0 && errno != EINTR) break;
    if (n > 0) {
      ssize_t lidos = ::read(leitura.fd, buf, sizeof buf);
      if (lidos > 0) {
        r.saida.append(buf, static_cast<std::size_t>(lidos));
        if (recebe) recebe(std::string_view(buf, static_cast<std::size_t>(lidos)));
        continue;
      }
      if (lidos == 0 || errno != EINTR) break;  // every writer closed its end
      continue;
    }
    // Nothing was waiting and the child had ended, so a grandchild still holding the pipe does not
    // keep this loop going.
    if (fim) break;
    if (bomba) bomba();
    fim = proc.Terminou();
  }
  // If the loop stopped before the child was reaped, Espera waits for it, still calling bomba.
  r.termino = fim ? *fim : proc.Espera(bomba);
  return r;
}

std::vector<InfoProcesso> ListaProcessos() {
  std::vector<InfoProcesso> r;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir("/proc"), ::closedir);
  if (!d) return r;
  while (dirent* e = ::readdir(d.get())) {
    char* fim = nullptr;
    long pid = std::strtol(e->d_name, &fim, 10);
    if (pid <= 0 || *fim != '\0') continue;
    std::error_code ec;
    auto alvo = std::filesystem::read_symlink(std::string("/proc/") + e->d_name + "/exe", ec);
    if (ec) continue;  // kernel thread, gone, or not ours to inspect
    std::string prog = alvo.string();
    const std::string apagado = " (deleted)";
    // The kernel appends " (deleted)" to the exe link of a binary that was unlinked, so the suffix
    // is cut off to keep the path.
    if (prog.size() > apagado.size() && prog.ends_with(apagado)) prog.resize(prog.size() - apagado.size());
    r.push_back({static_cast<pid_t>(pid), prog, LeArgumentos(e->d_name)});
  }
  return r;
}

pid_t ProcessoAtual() { return ::getpid(); }

// Pids of 0 or below would signal process groups with kill, so they are refused.
bool MataProcesso(pid_t pid) { return pid > 0 && ::kill(pid, SIGKILL) == 0; }

}  // namespace kova::platform

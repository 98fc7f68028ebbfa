#pragma once
// Child processes (posix_spawn with an argument vector, never a shell) and the
// process list. Stand-in for CreateProcess, WaitForSingleObject and
// TerminateProcess.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kova::platform {

// Whether the system starts a Windows (PE) program itself; on Linux such a
// program needs Wine.
#ifdef _WIN32
inline constexpr bool kExecutaProgramasWindows = true;
#else
inline constexpr bool kExecutaProgramasWindows = false;
#endif

// Splits a command line by the Windows rules (CommandLineToArgvW): blanks
// separate arguments, double quotes group, 2n backslashes before a quote give
// n backslashes and a quote mark, 2n+1 give n backslashes and a literal quote,
// "" inside a quoted run is a literal quote. The first argument (the program)
// only honours quotes.
std::vector<std::string> DivideLinhaComando(const std::string& linha);
// The reverse: one argument quoted so that DivideLinhaComando gives it back
// (in double quotes when it needs them, or always with `sempre`), and a whole
// command line (the program's name quoted whole).
std::string CitaArgumento(const std::string& arg, bool sempre = false);
std::string MontaLinhaComando(const std::vector<std::string>& argv);

// The program of a bare name found in PATH, or the name itself when it holds a
// '/' and is executable. Empty when not found.
std::string ProcuraPrograma(const std::string& nome);

// How a child ended.
struct Termino {
  bool normal = false;  // exited (false: killed by a signal)
  int codigo = 0;       // exit code, or the signal number
};

// A started child. Waiting is optional: a child not waited for is reaped in
// the background when the object goes, so it never stays a zombie.
class Processo {
 public:
  Processo() = default;
  explicit Processo(pid_t pid) : pid_(pid) {}
  ~Processo();
  Processo(Processo&& o) noexcept : pid_(o.pid_) { o.pid_ = -1; }
  Processo& operator=(Processo&& o) noexcept;
  Processo(const Processo&) = delete;
  Processo& operator=(const Processo&) = delete;

  bool iniciado() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Waits without limit. With `bomba`, polls and calls it between polls (the
  // UI keeps pumping); without, blocks.
  Termino Espera(const std::function<void()>& bomba = {});
  // The end if it has already come.
  std::optional<Termino> Terminou();

 private:
  pid_t pid_ = -1;
};

// Starts `argv[0]` (searched in PATH when it has no '/') with the arguments,
// in `pasta` (empty: the current folder), inheriting only the standard
// handles. An empty Processo when it could not be started (missing program,
// not executable, bad folder).
Processo IniciaProcesso(const std::vector<std::string>& argv, const std::string& pasta = "");

// How a program started for the user shows its main window.
enum class ModoJanela { Normal, Minimizada, Maximizada };
// Starts a program the user may see, as IniciaProcesso does; on Windows it
// gets a console of its own and its window is shown as `janela` says, or
// hidden when `oculto` (elsewhere the program makes its own windows).
Processo IniciaPrograma(const std::vector<std::string>& argv, const std::string& pasta, ModoJanela janela, bool oculto);

// Runs to the end and collects stdout and stderr together; reading as it goes
// so that a full pipe never blocks the child. `bomba` is called while waiting,
// `recebe` with each piece as it is read (bytes as written, any split).
struct Resultado {
  bool iniciado = false;
  Termino termino;
  std::string saida;
};
Resultado ExecutaCapturando(const std::vector<std::string>& argv, const std::string& pasta = "",
                            const std::function<void()>& bomba = {},
                            const std::function<void(std::string_view)>& recebe = {});

// Running processes with the path of their program file (/proc/<pid>/exe);
// processes we may not inspect are left out.
struct InfoProcesso {
  pid_t pid;
  std::string programa;
  std::vector<std::string> argumentos;  // /proc/<pid>/cmdline, the program's name first
};
std::vector<InfoProcesso> ListaProcessos();
pid_t ProcessoAtual();
// SIGKILL; false when the process could not be ended.
bool MataProcesso(pid_t pid);

}  // namespace kova::platform

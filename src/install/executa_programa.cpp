/*
 * Starts an external program with Windows-style parameters in its own folder. On platforms that
 * cannot run Windows executables, a file starting with "MZ" is prefixed with the split Wine
 * command. It can optionally wait with a time limit. AguardaComLimite does the waiting: it kills
 * the process once the deadline passes and reports that as no result.
 */
#include "install/executa_programa.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/arquivos.h"
#include "platform/processo.h"

namespace kova::install {

namespace {

// The argument vector: the program, then the parameters as a Windows program would read them.
std::vector<std::string> Argumentos(const std::string& arquivo, const std::string& parametros) {
  std::vector<std::string> r{arquivo};
  if (platform::Trim(parametros).empty()) return r;
  // The quoted program path is prepended so that the splitter reads the parameters as they follow
  // argv[0]. Its first part is then dropped in favour of the unquoted path already in r.
  auto partes = platform::DivideLinhaComando("\"" + arquivo + "\" " + parametros);
  r.insert(r.end(), partes.begin() + 1, partes.end());
  return r;
}

}  // namespace

bool EhProgramaWindows(const std::string& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  char mz[2] = {};
  // A file shorter than two bytes fails the read and is not a Windows program.
  return f.read(mz, 2) && mz[0] == 'M' && mz[1] == 'Z';
}

bool ExecutaPrograma(const std::string& arquivo, const std::string& parametros, ModoJanela janela, bool oculto,
                     bool aguardar, const std::string& comandoWine, std::chrono::seconds limite) {
  if (!platform::ArquivoExiste(arquivo)) return false;
  // Absolute, so that a bare name is never looked up in PATH instead.
  std::error_code ec;
  const std::string programa = std::filesystem::absolute(arquivo, ec).string();
  if (ec) return false;
  std::vector<std::string> argv = Argumentos(programa, parametros);
  if (!platform::kExecutaProgramasWindows && EhProgramaWindows(programa)) {
    auto wine = platform::DivideLinhaComando(comandoWine);
    if (wine.empty() || platform::ProcuraPrograma(wine[0]).empty()) return false;
    // For example, "wine" gives "wine", the program, then its parameters.
    argv.insert(argv.begin(), wine.begin(), wine.end());
  }
  std::string pasta = std::filesystem::path(programa).parent_path().string();
  platform::Processo p = platform::IniciaPrograma(argv, pasta, janela, oculto);
  if (!p.iniciado()) return false;
  return !aguardar || AguardaComLimite(p, limite).has_value();
}

std::optional<platform::Termino> AguardaComLimite(platform::Processo& p, std::chrono::seconds limite,
                                                  const std::function<void()>& bomba) {
  // A limit of zero or less waits with no deadline.
  if (limite.count() <= 0) return p.Espera(bomba);
  const auto prazo = std::chrono::steady_clock::now() + limite;
  bool excedeu = false;
  const platform::Termino t = p.Espera([&] {
    if (bomba) bomba();
    // The kill is sent once. Because excedeu stays set, a process that ends from that kill still
    // yields none.
    if (excedeu || std::chrono::steady_clock::now() < prazo) return;
    excedeu = true;
    platform::MataProcesso(p.pid());
  });
  if (excedeu) return std::nullopt;
  return t;
}

}  // namespace kova::install

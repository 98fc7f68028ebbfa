// The program's switches, each in a process of its own on a machine without a
// display: what it prints, where, and how it ends. None may open the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/processo.h"
#include "temp_dir.h"
#include "versao.h"

namespace kova::testes {
namespace {

namespace fs = std::filesystem;

// One run of the program: the switches passed, the exit code expected, and texts that must each
// appear somewhere on one stream; an empty list means that stream must stay completely empty.
struct Chamada {
  std::vector<std::string> argumentos;
  int codigo;
  std::vector<std::string> naSaida;  // each on standard output
  std::vector<std::string> noErro;   // each on standard error
};

TEST(LinhaComando, CadaChaveTerminaComoDocumentado) {
  // When KOVA_BINARY_DIR is unset the path becomes the relative "src/app/renovador", and the test
  // skips unless that exists from the working directory.
  const char* bin = std::getenv("KOVA_BINARY_DIR");
  const fs::path renovador = fs::path(bin ? bin : "") / "src/app/renovador";
  if (!fs::exists(renovador)) GTEST_SKIP() << "renovador não compilado";
  // The trailing newline makes the check require the version to end its line, so extra text after
  // the version on that line fails.
  const std::string versao = std::string(kVersaoProjeto) + "\n";
  // Only the start of the usage text is matched, so its wording after the program name is free to
  // change.
  const std::vector<std::string> uso = {"Uso: renovador"};
  const std::vector<Chamada> casos = {
      {{"--help"},
       0,
       {"--agendado", "--servico", "--estado", "--agenda", "/INSTALL", "/UNINSTALL", "--version", "--pasta", "ok", "VELTA",
        "mosken", "/instalar_servico", "/instalar_aplicacao", "Códigos de saída"},
       {}},
      {{"-h"}, 0, uso, {}},
      {{"--version"}, 0, {versao}, {}},
      {{"-V"}, 0, {versao}, {}},
      {{"--vers"}, 0, {versao}, {}},  // an unambiguous prefix
      {{"--versao"}, 2, {}, {"opção desconhecida: --versao", "Uso: renovador"}},
      {{"-x"}, 2, {}, {"opção desconhecida: -x", "Uso: renovador"}},
      {{"--help=sim"}, 2, {}, {"opção desconhecida: --help=sim"}},
      {{"--agendado", "--servico"}, 2, {}, {"use uma opção de cada vez", "Uso: renovador"}},
      {{"--agendado", "agora"}, 2, {}, {"argumento a mais: agora"}},
      {{"ok", "--servico"}, 2, {}, {"argumento a mais: ok"}},
      {{"--estado", "agora"}, 2, {}, {"argumento a mais: agora"}},
      {{"--agenda", "SEG"}, 2, {}, {"--agenda pede os dias e os horários"}},
      {{"--agenda", "SEG", "08:30", "x"}, 2, {}, {"argumento a mais: x"}},
      {{"--agenda", "SEGUNDA", "08:30"}, 2, {}, {"dia inválido: \"SEGUNDA\""}},
      {{"/INSTALL", "x"}, 2, {}, {"argumento a mais: x"}},
      {{"ok", "mosken", "/instalar_servico", "extra"}, 2, {}, {"argumento a mais: extra"}},
      {{"--pasta"}, 2, {}, {"falta o valor de --pasta"}},
      {{"--pasta=", "--agendado"}, 2, {}, {"--pasta vazia"}},
      {{"--pasta", "/a", "--pasta=/b", "--agendado"}, 2, {}, {"--pasta repetida"}},
      {{"--agendado", "--pasta", "/nao/existe"}, 1, {}, {"não existe ou não é uma pasta: /nao/existe"}},
      {{"/UNINSTALL", "--pasta=/etc/hostname"}, 1, {}, {"não existe ou não é uma pasta: /etc/hostname"}},
      {{"--pasta", "/nao/existe", "--version"}, 0, {versao}, {}},
      {{}, 1, {}, {"não há tela gráfica"}},
      {{"ok", "", "/instalar_aplicacao"}, 1, {}, {"não há tela gráfica"}},
  };
  // One folder serves as the working directory for every case; the "2>" redirect truncates
  // erros.txt on each run, so one case's errors never leak into the next.
  PastaTemp pasta;
  for (const auto& c : casos) {
    std::string linha;
    // Brackets make each argument visible in the failure trace, including the empty one in the
    // last case, which would otherwise vanish.
    for (const auto& a : c.argumentos) linha += " [" + a + "]";
    SCOPED_TRACE(linha);
    // The shell removes the display variables and then execs, so the exit status and any signal
    // belong to the program itself; "$0" is the program path, "$@" the case's switches, and
    // standard error goes to erros.txt while standard output is captured.
    std::vector<std::string> argv = {
        "/bin/sh", "-c", "exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"$0\" \"$@\" 2>erros.txt",
        renovador.string()};
    argv.insert(argv.end(), c.argumentos.begin(), c.argumentos.end());
    const auto r = platform::ExecutaCapturando(argv, pasta.caminho().string());
    ASSERT_TRUE(r.iniciado);
    // When the process was killed, normal is false and codigo holds the signal number instead of
    // an exit code.
    EXPECT_TRUE(r.termino.normal) << "sinal " << r.termino.codigo;
    EXPECT_EQ(r.termino.codigo, c.codigo);
    // Read only after the process has ended, so the file holds everything the program wrote to
    // standard error.
    const std::string erros = PastaTemp::le(pasta / "erros.txt");
    for (const auto& t : c.naSaida) EXPECT_NE(r.saida.find(t), std::string::npos) << t << " em:\n" << r.saida;
    for (const auto& t : c.noErro) EXPECT_NE(erros.find(t), std::string::npos) << t << " em:\n" << erros;
    // Makes stray output on a stream that a case does not expect to use a failure.
    if (c.naSaida.empty()) {
      EXPECT_EQ(r.saida, "");
    }
    if (c.noErro.empty()) {
      EXPECT_EQ(erros, "");
    }
  }
}

}  // namespace
}  // namespace kova::testes

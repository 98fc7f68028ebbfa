// The Windows updater, renovador.exe: its window, and the switches for scripts
// and scheduled tasks.
#include <cstdio>
#include <string>
#include <vector>

#include "agendado/execucao.h"
#include "versao.h"
#include "win/aplicacao.h"

// This build's version inside its own file, where kova-publica reads it.
[[gnu::used]] static const char kVersaoNoArquivo[] = KOVA_MARCA_VERSAO KOVA_VERSAO_PROJETO;

namespace {

const char* const kAjuda =
    "Uso: renovador.exe [opção | palavras da janela]\n"
    "\n"
    "  --agendado     verifica as atualizações sem janela, como uma execução agendada:\n"
    "                 baixa e instala o que mudou, escreve o histórico na saída padrão\n"
    "                 e na pasta DownloadLog; termina com 0 sem erros, 1 com erros e 2\n"
    "                 quando outra execução está em andamento na mesma instalação\n"
    "  -V, --version  mostra a versão do atualizador\n"
    "  -h, --help     mostra esta ajuda\n"
    "\n"
    "Uma opção desconhecida ou um argumento a mais termina com a ajuda e o código 2.\n"
    "Sem opção abre a janela do atualizador; as palavras sem \"-\" (até três, como\n"
    "as passa o sistema: \"ok\" abre mais uma janela) vão para ela.\n";

// The window takes up to three positional words.
constexpr int kPalavrasDaJanela = 3;

// The exit code of a command line that is refused, as on Linux.
constexpr int kCodigoUsoInvalido = 2;

int Recusa(const std::string& motivo, int codigo) {
  std::fprintf(stderr, "renovador.exe: %s\n\n%s", motivo.c_str(), kAjuda);
  return codigo;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] != '-') {
    if (argc - 1 > kPalavrasDaJanela) return Recusa("argumento a mais: " + std::string(argv[4]), kCodigoUsoInvalido);
    return kova::win::ExecutaJanela(std::vector<std::string>(argv + 1, argv + argc));
  }
  kova::win::UsaConsoleDoPai();
  const std::string opcao = argv[1];
  if (argc > 2) return Recusa("argumento a mais: " + std::string(argv[2]), kCodigoUsoInvalido);
  if (opcao == "--version" || opcao == "-V") {
    std::printf("%s\n", kova::kVersaoProjeto);
    return 0;
  }
  if (opcao == "--help" || opcao == "-h") {
    std::fputs(kAjuda, stdout);
    return 0;
  }
  if (opcao == "--agendado")
    return kova::agendado::RecusadoComoAdministrador() ? 1 : kova::agendado::ExecutaAgendado("Atualizador");
  return Recusa("opção desconhecida: " + opcao, kCodigoUsoInvalido);
}

// The Windows updater, renovador.exe, without its window yet: the switches for
// scripts and scheduled tasks.
#include <cstdio>
#include <string>

#include "agendado/execucao.h"
#include "versao.h"

// This build's version inside its own file, where kova-publica reads it.
[[gnu::used]] static const char kVersaoNoArquivo[] = KOVA_MARCA_VERSAO KOVA_VERSAO_PROJETO;

namespace {

const char* const kAjuda =
    "Uso: renovador.exe [opção]\n"
    "\n"
    "  --agendado   verifica as atualizações sem janela, como uma execução agendada:\n"
    "               baixa e instala o que mudou, escreve o histórico na saída padrão\n"
    "               e na pasta DownloadLog; termina com 0 sem erros, 1 com erros e 2\n"
    "               quando outra execução está em andamento na mesma instalação\n"
    "  --version    mostra a versão do atualizador\n"
    "  --help       mostra esta ajuda\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string opcao = argc > 1 ? argv[1] : "";
  if (opcao == "--version") {
    std::printf("%s\n", kova::kVersaoProjeto);
    return 0;
  }
  if (opcao == "--agendado") return kova::agendado::ExecutaAgendado("Atualizador");
  std::fputs(kAjuda, opcao == "--help" ? stdout : stderr);
  return opcao == "--help" ? 0 : 1;
}

/*
 * Starts a peer program from the test tools folder and waits until its window can be found by
 * class. The constructor either returns with janela_ set or kills the process and throws.
 */
#include "ipc_teste.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/arquivos.h"

namespace kova::testes {

std::string ProgramaPar(const std::string& nome) {
  const char* bin = std::getenv("KOVA_BINARY_DIR");
  // With no KOVA_BINARY_DIR set, the path is resolved against the current folder.
  return (std::filesystem::path(bin ? bin : ".") / "tools/mensagens" / (nome + platform::kExtensaoPrograma)).string();
}

ParMensagens::ParMensagens(const std::string& programa, const std::vector<std::string>& argumentos,
                           const std::string& classe) {
  std::vector<std::string> argv{ProgramaPar(programa)};
  argv.insert(argv.end(), argumentos.begin(), argumentos.end());
  processo_ = platform::IniciaProcesso(argv);
  if (!processo_.iniciado()) throw std::runtime_error("não foi possível iniciar " + argv[0]);
  // Ready when its window answers; a peer that ended before, or never opens it, has failed.
  const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The loop polls every 20 ms for up to 60 seconds, and stops at once if the peer has already
  // exited.
  while (!processo_.Terminou() && std::chrono::steady_clock::now() < prazo) {
    if (auto j = platform::FindWindow(classe)) {
      janela_ = *j;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The peer is killed on failure so that a stray process does not outlive the test.
  if (processo_.iniciado()) platform::MataProcesso(processo_.pid());
  throw std::runtime_error(argv[0] + " não abriu sua janela");
}

}  // namespace kova::testes

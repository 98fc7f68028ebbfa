/*
 * Builds the private message folder tree for one test and ends a started peer on POSIX. The
 * constructor keeps any earlier KOVA_RAIZ_MENSAGENS, opens the 0700 temporary folder and its run
 * folders to traversal, makes tmp writable by all with the sticky bit, then points the variable at
 * it; the destructor restores or unsets it.
 */
#include "ipc_teste.h"

#include <csignal>
#include <cstdlib>

namespace kova::testes {

PastaMensagensTemp::PastaMensagensTemp() {
  if (const char* v = std::getenv(kVariavel)) anterior_ = v;
  std::filesystem::create_directories(pasta_ / "run" / "user");
  std::filesystem::create_directories(pasta_ / "tmp");
  std::filesystem::permissions(pasta_.caminho(), std::filesystem::perms(0755));
  std::filesystem::permissions(pasta_ / "run", std::filesystem::perms(0755));
  std::filesystem::permissions(pasta_ / "run" / "user", std::filesystem::perms(0755));
  std::filesystem::permissions(pasta_ / "tmp", std::filesystem::perms(01777));
  ::setenv(kVariavel, pasta_.caminho().c_str(), 1);
}

PastaMensagensTemp::~PastaMensagensTemp() {
  if (anterior_)
    ::setenv(kVariavel, anterior_->c_str(), 1);
  else
    ::unsetenv(kVariavel);
}

ParMensagens::~ParMensagens() {
  if (!processo_.iniciado()) return;
  ::kill(processo_.pid(), SIGTERM);
  // Espera waits after the signal, so the peer has ended before the test goes on.
  processo_.Espera();
}

}  // namespace kova::testes

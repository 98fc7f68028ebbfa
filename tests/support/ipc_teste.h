#pragma once
// A private endpoint folder for the window messages of one test: XDG_RUNTIME_DIR
// points into a temporary folder (child processes inherit it) and is restored after.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/ipc.h"
#include "platform/processo.h"
#include "temp_dir.h"

namespace kova::testes {

class PastaMensagensTemp {
 public:
  PastaMensagensTemp() {
    if (const char* v = std::getenv("XDG_RUNTIME_DIR")) anterior_ = v;
    ::setenv("XDG_RUNTIME_DIR", pasta_.caminho().c_str(), 1);
  }
  ~PastaMensagensTemp() {
    if (anterior_)
      ::setenv("XDG_RUNTIME_DIR", anterior_->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }
  PastaMensagensTemp(const PastaMensagensTemp&) = delete;
  PastaMensagensTemp& operator=(const PastaMensagensTemp&) = delete;

  const std::filesystem::path& raiz() const { return pasta_.caminho(); }

 private:
  PastaTemp pasta_;
  std::optional<std::string> anterior_;
};

// A program of tools/mensagens in the build folder.
std::string ProgramaPar(const std::string& nome);

// A message peer started for a test: waits until its window of `classe` is
// there, and ends it (SIGTERM, which removes its socket) when it goes.
class ParMensagens {
 public:
  ParMensagens(const std::string& programa, const std::vector<std::string>& argumentos, const std::string& classe);
  ~ParMensagens();
  ParMensagens(const ParMensagens&) = delete;
  ParMensagens& operator=(const ParMensagens&) = delete;

  platform::Janela janela() const { return janela_; }

 private:
  platform::Processo processo_;
  platform::Janela janela_ = 0;
};

}  // namespace kova::testes

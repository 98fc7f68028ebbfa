#pragma once
// Private endpoint folders for the window messages of one test:
// KOVA_RAIZ_MENSAGENS points at a temporary folder holding "run/user" and a
// sticky "tmp" open to every account (child processes inherit it); restored
// after. Windows has no such folder (windows are found on the desktop): there
// it only makes the temporary folder.
#include <optional>
#include <string>
#include <vector>

#include "platform/ipc.h"
#include "platform/processo.h"
#include "temp_dir.h"

namespace kova::testes {

class PastaMensagensTemp {
 public:
  PastaMensagensTemp();
  ~PastaMensagensTemp();
  PastaMensagensTemp(const PastaMensagensTemp&) = delete;
  PastaMensagensTemp& operator=(const PastaMensagensTemp&) = delete;

  const std::filesystem::path& raiz() const { return pasta_.caminho(); }
  static constexpr const char* kVariavel = "KOVA_RAIZ_MENSAGENS";

 private:
  PastaTemp pasta_;
  std::optional<std::string> anterior_;
};

// A program of tools/mensagens in the build folder.
std::string ProgramaPar(const std::string& nome);

// A message peer started for a test: waits until its window of `classe` is
// there, and ends it (SIGTERM, which removes its socket; on Windows the
// process is ended and its windows go with it) when it goes.
class ParMensagens {
 public:
  ParMensagens(const std::string& programa, const std::vector<std::string>& argumentos, const std::string& classe);
  ~ParMensagens();
  ParMensagens(const ParMensagens&) = delete;
  ParMensagens& operator=(const ParMensagens&) = delete;

  platform::Janela janela() const { return janela_; }
  pid_t pid() const { return processo_.pid(); }

 private:
  platform::Processo processo_;
  platform::Janela janela_ = 0;
};

}  // namespace kova::testes

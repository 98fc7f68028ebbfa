#pragma once
// A private endpoint folder for the window messages of one test: XDG_RUNTIME_DIR
// points into a temporary folder (child processes inherit it) and is restored after.
#include <cstdlib>
#include <optional>
#include <string>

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

}  // namespace kova::testes

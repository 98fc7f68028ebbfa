#pragma once
// Firebird for the store tests: the embedded engine with private lock and
// temporary folders, and the test server that scripts/servers.sh starts
// (KOVA_FB_* variables).
#include <filesystem>
#include <optional>
#include <string>

namespace kova::testes {

// Points the embedded engine at lock and temporary folders of this process;
// call before the first Firebird call (every store test's SetUp does).
void PreparaFirebirdEmbutido();

struct ServidorFirebird {
  std::string host, porta, usuarioAdmin, senhaAdmin, pasta;
  std::string conta, senhaConta;  // the suite's account: not on the server until the updater adds it
  std::string servidor() const { return host + "/" + porta; }
};
// Empty when the server variables are absent (the test then skips).
std::optional<ServidorFirebird> ServidorDoAmbiente();

// A new folder below the server's test folder, owned like it (the server
// creates its files there); removed at the end.
class PastaServidor {
 public:
  explicit PastaServidor(const ServidorFirebird& s);
  ~PastaServidor();
  PastaServidor(const PastaServidor&) = delete;
  PastaServidor& operator=(const PastaServidor&) = delete;
  const std::filesystem::path& caminho() const { return p_; }

 private:
  std::filesystem::path p_;
};

// A name nobody else uses in this run (accounts, files).
std::string NomeUnico(const std::string& prefixo);

}  // namespace kova::testes

/*
 * Prepares Firebird for the store tests: private lock and temporary folders for the embedded
 * engine, server settings read from KOVA_FB_* variables, names unique within a run, and a per-test
 * folder under the server's test folder. PastaServidor draws its name from NomeUnico and takes the
 * owner of the server's folder, so the server can create files in it.
 */
#include "store_firebird.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "temp_dir.h"

namespace kova::testes {

void PreparaFirebirdEmbutido() {
  // One set of folders per process: the engine reads the variables once.
  static PastaTemp pasta;
  // The lambda runs once per process, on the first call; later calls only touch the flag.
  static bool pronto = [] {
    std::filesystem::create_directories(pasta / "lock");
    std::filesystem::create_directories(pasta / "tmp");
    setenv("FIREBIRD_LOCK", (pasta / "lock").c_str(), 1);
    setenv("FIREBIRD_TMP", (pasta / "tmp").c_str(), 1);
    return true;
  }();
  (void)pronto;
}

std::optional<ServidorFirebird> ServidorDoAmbiente() {
  auto var = [](const char* n) -> std::optional<std::string> {
    const char* v = std::getenv(n);
    // An empty value counts as absent.
    if (v == nullptr || *v == '\0') return std::nullopt;
    return std::string(v);
  };
  auto host = var("KOVA_FB_HOST"), porta = var("KOVA_FB_PORTA"), usuario = var("KOVA_FB_USUARIO_ADMIN"),
       senha = var("KOVA_FB_SENHA_ADMIN"), pasta = var("KOVA_FB_PASTA"), conta = var("KOVA_FB_CONTA"),
       senhaConta = var("KOVA_FB_SENHA_CONTA");
  // All seven are required; any one missing makes the whole result empty.
  if (!host || !porta || !usuario || !senha || !pasta || !conta || !senhaConta) return std::nullopt;
  return ServidorFirebird{*host, *porta, *usuario, *senha, *pasta, *conta, *senhaConta};
}

std::string NomeUnico(const std::string& prefixo) {
  static std::atomic<int> n{0};
  // Pid plus a counter: NomeUnico("t") in process 4321 gives "t4321_1", then "t4321_2"; the atomic
  // keeps threads from drawing the same number.
  return prefixo + std::to_string(getpid()) + "_" + std::to_string(++n);
}

PastaServidor::PastaServidor(const ServidorFirebird& s) {
  p_ = std::filesystem::path(s.pasta) / NomeUnico("t");
  std::filesystem::create_directories(p_);
  struct stat st {};
  // The new folder takes the owner and group of the server's folder; a failing stat or chown
  // throws.
  if (stat(s.pasta.c_str(), &st) != 0 || chown(p_.c_str(), st.st_uid, st.st_gid) != 0)
    throw std::runtime_error("não foi possível preparar " + p_.string());
  chmod(p_.c_str(), 0770);
}

PastaServidor::~PastaServidor() {
  std::error_code ec;
  std::filesystem::remove_all(p_, ec);
}

}  // namespace kova::testes

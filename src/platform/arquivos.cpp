#include "platform/arquivos.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/relogio.h"

namespace kova::platform {

namespace fs = std::filesystem;

std::optional<fs::path> ProcuraSemCaixa(const fs::path& pasta, const std::string& nome) {
  // Only a plain name: names often come from the downloaded catalog, and
  // "pasta / nome" with "../x" or "/x" would leave the folder.
  if (nome.empty() || nome == "." || nome == ".." || nome.find_first_of(std::string("/\0", 2)) != std::string::npos)
    return std::nullopt;
  std::error_code ec;
  if (fs::exists(pasta / nome, ec)) return pasta / nome;
  std::optional<fs::path> achado;
  for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
    if (IguaisSemCaixa(it->path().filename().string(), nome)) {
      // Directory order is arbitrary: take the smallest name so the choice is stable.
      if (!achado || it->path().filename() < achado->filename()) achado = it->path();
    }
  }
  return achado;
}

fs::path CaminhoSemCaixa(const fs::path& pasta, const std::string& nome) {
  return ProcuraSemCaixa(pasta, nome).value_or(pasta / nome);
}

bool ArquivoExiste(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

std::optional<DataHora> DataModificacao(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return std::nullopt;
  return DataHoraLocal(st.st_mtim.tv_sec, static_cast<int>(st.st_mtim.tv_nsec / 1000000));
}

std::optional<std::uintmax_t> TamanhoArquivo(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  if (ec) return std::nullopt;
  return n;
}

fs::path ExecutavelAtual() {
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
}

std::string PastaExecutavel() { return ExecutavelAtual().parent_path().string() + "/"; }

std::string Minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  return s;
}

std::string Maiusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
  return s;
}

// As the suite's Trim: every control character and blank at both ends.
std::string Trim(const std::string& s) {
  auto branco = [](unsigned char c) { return c <= ' '; };
  std::size_t i = 0, f = s.size();
  while (i < f && branco(static_cast<unsigned char>(s[i]))) ++i;
  while (f > i && branco(static_cast<unsigned char>(s[f - 1]))) --f;
  return s.substr(i, f - i);
}

bool IguaisSemCaixa(const std::string& a, const std::string& b) { return Minusculas(a) == Minusculas(b); }

void EntregaArquivo(const std::filesystem::path& arquivo, const std::string& conta) {
  passwd pw{};
  passwd* achado = nullptr;
  std::vector<char> buf(16384);
  if (::getpwnam_r(conta.c_str(), &pw, buf.data(), buf.size(), &achado) == 0 && achado != nullptr) {
    const uid_t dono = ::geteuid() == 0 ? pw.pw_uid : static_cast<uid_t>(-1);
    [[maybe_unused]] const int r = ::chown(arquivo.c_str(), dono, pw.pw_gid);
  }
  ::chmod(arquivo.c_str(), 0660);
}

}  // namespace kova::platform

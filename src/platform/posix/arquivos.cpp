#include "platform/arquivos.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/relogio.h"

namespace kova::platform {

namespace fs = std::filesystem;

namespace {

// A folder's entries by lower-case name (the smallest spelling of each, so the
// choice is stable), kept while the folder's own modification time, which
// moves with every entry added, removed or renamed, stays the same. A listing
// read less than kMargemNs after the folder last changed is used once and read
// again next time: file system clocks are coarse, and a change in the same tick
// would not move the time.
struct Listagem {
  dev_t dispositivo = 0;
  ino_t inode = 0;
  timespec modificada{};
  bool confiavel = false;
  std::unordered_map<std::string, std::string> porNome;
};

constexpr std::int64_t kMargemNs = 2'000'000'000;
constexpr std::size_t kMaxListagens = 16;

std::int64_t Nanos(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool Atual(const Listagem& l, const struct stat& st) {
  return l.confiavel && l.dispositivo == st.st_dev && l.inode == st.st_ino && Nanos(l.modificada) == Nanos(st.st_mtim);
}

void Lista(Listagem& l, const fs::path& pasta, const struct stat& st) {
  timespec agora{};
  ::clock_gettime(CLOCK_REALTIME, &agora);
  l = Listagem{st.st_dev, st.st_ino, st.st_mtim, Nanos(agora) - Nanos(st.st_mtim) >= kMargemNs, {}};
  std::error_code ec;
  for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
    std::string nome = it->path().filename().string();
    auto [pos, novo] = l.porNome.try_emplace(Minusculas(nome), nome);
    if (!novo && nome < pos->second) pos->second = std::move(nome);
  }
}

}  // namespace

std::optional<fs::path> ProcuraSemCaixa(const fs::path& pasta, const std::string& nome) {
  // Only a plain name: names often come from the downloaded catalog, and
  // "pasta / nome" with "../x" or "/x" would leave the folder.
  if (nome.empty() || nome == "." || nome == ".." || nome.find_first_of(std::string("/\0", 2)) != std::string::npos)
    return std::nullopt;
  std::error_code ec;
  fs::path exato = pasta / nome;
  if (fs::exists(exato, ec)) return exato;
  // Read before the listing: a change while it is read moves the time again.
  struct stat st {};
  if (::stat(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  static std::mutex guarda;
  static std::unordered_map<std::string, Listagem> listagens;
  const std::lock_guard trava(guarda);
  if (listagens.size() >= kMaxListagens && !listagens.count(pasta.string())) listagens.clear();
  Listagem& l = listagens[pasta.string()];
  if (!Atual(l, st)) Lista(l, pasta, st);
  const auto achado = l.porNome.find(Minusculas(nome));
  if (achado == l.porNome.end()) return std::nullopt;
  return pasta / achado->second;
}

std::optional<DataHora> DataModificacao(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return std::nullopt;
  return DataHoraLocal(st.st_mtim.tv_sec, static_cast<int>(st.st_mtim.tv_nsec / 1000000));
}

bool LegivelPorOutros(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

fs::path ExecutavelAtual() {
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
}

std::string PastaExecutavel() { return ExecutavelAtual().parent_path().string() + "/"; }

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

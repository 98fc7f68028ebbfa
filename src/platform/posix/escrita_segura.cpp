/*
 * Writes files so that a name only ever shows a whole file. ArquivoNovo fills a hidden temporary
 * beside the target, inside a folder held open as a descriptor (Pasta). It then fsyncs the
 * temporary and renames it over the name, or links it when the name must stay free. Names below a
 * Pasta are single components, resolved from its descriptor without following links. AbreParcial
 * and ColocaNoLugar do the same by path, and ApagaTemporarios clears leftover temporaries.
 */
#include "platform/escrita_segura.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "errors/erro.h"
#include "platform/escrita_segura_sistema.h"

namespace kova::platform {

namespace fs = std::filesystem;

// True only for one component that is not empty, "." or "..", and holds no '/' or NUL, so it
// cannot leave the folder it is joined to.
bool NomeSimples(const std::string& nome) {
  return !nome.empty() && nome != "." && nome != ".." && nome.find('/') == std::string::npos &&
         nome.find('\0') == std::string::npos;
}

namespace {

const char* const kSufixoTemporario = ".parcial-";

[[noreturn]] void Falha(const std::string& texto, int erro) { throw errors::Erro(texto + ": " + std::strerror(erro)); }

void FechaFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// With offset < 0 it writes at the current position; otherwise it uses pwrite and advances offset
// by each partial write. EINTR is retried; any other failure, or a zero-byte write, returns false.
bool EscreveTudo(int fd, const char* p, std::size_t n, off_t offset) {
  while (n > 0) {
    const ssize_t k = offset < 0 ? ::write(fd, p, n) : ::pwrite(fd, p, n, offset);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<std::size_t>(k);
    if (offset >= 0) offset += k;
  }
  return true;
}

// A file that a previous run of this user left: regular, with no other name.
bool Proprio(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid(); }

// Opens a plain entry of `dir` for reading: regular files only, never a link.
int AbreRegular(int dir, const std::string& nome, const fs::path& caminho) {
  ExigeNomeSimples(nome);
  // O_NONBLOCK: opening a planted pipe must not hang; cleared below for a file.
  const int fd = ::openat(dir, nome.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) Falha("Não foi possível abrir o arquivo " + caminho.string(), errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw errors::Erro("\"" + caminho.string() + "\" não é um arquivo comum");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

// The descriptor is owned through a shared pointer whose deleter closes it, so copies of a Pasta,
// like those Sub makes, share one open folder.
Pasta::Pasta(int fd, fs::path caminho)
    : fd_(new int(fd),
          [](const int* p) {
            if (*p >= 0) ::close(*p);
            delete p;
          }),
      caminho_(std::move(caminho)) {
  if (fd < 0) Falha("Não foi possível abrir a pasta " + caminho_.string(), errno);
}

Pasta::Pasta(const fs::path& caminho) : Pasta(::open(caminho.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), caminho) {}

// Opens rel one component at a time, each relative to the previous folder with O_NOFOLLOW, so a
// link on the way fails instead of being followed. With cria, EEXIST from mkdirat just falls
// through to the open.
Pasta Pasta::Sub(const fs::path& rel, bool cria) const {
  Pasta atual = *this;
  for (const auto& parte : rel) {
    const std::string nome = parte.string();
    if (nome.empty() || nome == ".") continue;
    ExigeNomeSimples(nome);
    const fs::path caminho = atual.caminho_ / nome;
    if (cria && ::mkdirat(atual.fd(), nome.c_str(), kModoPasta) == 0) {
      if (::fchmodat(atual.fd(), nome.c_str(), kModoPasta, 0) != 0)  // whatever the umask
        Falha("Não foi possível ajustar o modo da pasta " + caminho.string(), errno);
    } else if (cria && errno != EEXIST) {
      Falha("Não foi possível criar a pasta " + caminho.string(), errno);
    }
    atual = Pasta(::openat(atual.fd(), nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), caminho);
  }
  return atual;
}

// Climbs to the nearest existing ancestor and creates the rest through Sub. Example: "/a/b/c/"
// with only "/a" present opens "/a" and makes "b/c". A relative path with no existing part starts
// from ".".
Pasta AbreOuCriaPasta(const fs::path& caminho) {
  std::string s = caminho.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  fs::path existente(s), faltam;
  std::error_code ec;
  while (!existente.empty() && existente != existente.root_path() && !fs::exists(existente, ec)) {
    faltam = existente.filename() / faltam;
    existente = existente.parent_path();
  }
  return Pasta(existente.empty() ? fs::path(".") : existente).Sub(faltam, true);
}

namespace {

std::optional<struct stat> Entrada(const Pasta& pasta, const std::string& nome) {
  ExigeNomeSimples(nome);
  struct stat st {};
  if (::fstatat(pasta.fd(), nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st;
}

}  // namespace

bool ArquivoProprio(const Pasta& pasta, const std::string& nome) {
  const auto st = Entrada(pasta, nome);
  return st && Proprio(*st);
}

// Returns only a regular file's permission bits; a link, another type or a missing entry gives
// padrao.
mode_t ModoAtual(const Pasta& pasta, const std::string& nome, mode_t padrao) {
  const auto st = Entrada(pasta, nome);
  return st && S_ISREG(st->st_mode) ? st->st_mode & 0777 : padrao;
}

// The temporary ".<name>.parcial-<suffix>" is made with O_EXCL and takes a new suffix on EEXIST,
// giving up after just over a hundred tries.
ArquivoNovo::ArquivoNovo(const Pasta& pasta, const std::string& nome, mode_t modo, std::uint64_t reserva)
    : pasta_(pasta), nome_(nome), reserva_(reserva) {
  ExigeNomeSimples(nome);
  for (int tentativa = 0; fd_ < 0; ++tentativa) {
    temp_ = "." + nome + kSufixoTemporario + Sufixo();
    fd_ = ::openat(pasta_.fd(), temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo);
    if (fd_ < 0 && (errno != EEXIST || tentativa > 100))
      Falha("Não foi possível criar o arquivo " + (pasta_.caminho() / nome).string(), errno);
  }
  if (::fchmod(fd_, modo) != 0) {  // the umask took bits away
    const int e = errno;
    Descarta();
    Falha("Não foi possível criar o arquivo " + (pasta_.caminho() / nome).string(), e);
  }
}

// Deletes the temporary only while it has no final name; a second call finds nothing left to do.
void ArquivoNovo::Descarta() {
  FechaFd(fd_);
  if (pendente_) ::unlinkat(pasta_.fd(), temp_.c_str(), 0);
  pendente_ = false;
}

// Free space for n bytes above the reserve is checked before every write.
void ArquivoNovo::EscreveEm(std::int64_t offset, const void* dados, std::size_t n) {
  if (fd_ < 0) throw errors::Erro("Arquivo já fechado: " + Caminho());
  ExigeEspacoLivre(fd_, n, reserva_);
  if (!EscreveTudo(fd_, static_cast<const char*>(dados), n, static_cast<off_t>(offset)))
    Falha("Não foi possível gravar o arquivo " + Caminho(), errno);
  escritos_ += n;
}

void ArquivoNovo::DefineData(std::int64_t segundos, long nanos) {
  const struct timespec t[2] = {{static_cast<time_t>(segundos), nanos}, {static_cast<time_t>(segundos), nanos}};
  if (fd_ >= 0) ::futimens(fd_, t);
}

// fd_ is cleared first, so a failure here is not met again on a closed descriptor. fsync's errno
// is kept because close may change it.
void ArquivoNovo::Fecha() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  const bool ok = ::fsync(fd) == 0;
  const int e = errno;
  if (::close(fd) != 0 || !ok) Falha("Não foi possível gravar o arquivo " + Caminho(), ok ? errno : e);
}

// A folder, link or other non-regular entry at the name is never replaced. After the rename,
// pendente_ is cleared so Descarta no longer unlinks the temporary name.
void ArquivoNovo::Conclui() {
  if (!pendente_) throw errors::Erro("Arquivo já concluído: " + Caminho());
  struct stat st {};
  if (::fstatat(pasta_.fd(), nome_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
    throw errors::Erro("\"" + Caminho() + "\" não é um arquivo comum e não será substituído");
  Fecha();
  if (::renameat(pasta_.fd(), temp_.c_str(), pasta_.fd(), nome_.c_str()) != 0)
    Falha("Não foi possível gravar o arquivo " + Caminho(), errno);
  pendente_ = false;
}

// Descarta then drops the temporary name, leaving the file with only its final name.
void ArquivoNovo::ConcluiSemSubstituir() {
  if (!pendente_) throw errors::Erro("Arquivo já concluído: " + Caminho());
  Fecha();
  // A second name for the whole file, which fails when the name is taken.
  if (::linkat(pasta_.fd(), temp_.c_str(), pasta_.fd(), nome_.c_str(), 0) != 0)
    Falha("Não foi possível criar o arquivo \"" + Caminho() + "\" (ele já existe?)", errno);
  Descarta();
}

// There is no check when the file system cannot be queried. The product is taken in 128 bits.
// Example: 1000 free blocks of 4096 bytes (4,096,000) refuse a 4,000,000-byte write with a
// 100,000-byte reserve.
void ExigeEspacoLivre(int fd, std::size_t n, std::uint64_t reserva) {
  struct statvfs sv {};
  if (::fstatvfs(fd, &sv) != 0) return;
  const unsigned __int128 livre = static_cast<unsigned __int128>(sv.f_bavail) * sv.f_frsize;
  if (livre < static_cast<unsigned __int128>(reserva) + n) throw errors::Erro(kSemEspaco);
}

// With continua, an existing file is reopened for append only when it is a regular file of this
// user with one name. Otherwise the entry is deleted (a folder is refused) and a new file is
// created exclusively.
int AbreParcial(const fs::path& arquivo, bool continua, mode_t modo) {
  const std::string erro = "Não foi possível criar o arquivo " + arquivo.string();
  if (continua) {
    // O_NONBLOCK keeps a pipe at that name from hanging the open; the F_SETFL below leaves only
    // O_APPEND.
    const int fd = ::open(arquivo.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && Proprio(st)) {
      ::fcntl(fd, F_SETFL, O_APPEND);
      ::fchmod(fd, modo);
      return fd;
    }
    if (fd >= 0) ::close(fd);
  }
  struct stat st {};
  if (::lstat(arquivo.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || ::unlink(arquivo.c_str()) != 0))
    throw errors::Erro(erro + ": o nome está em uso");
  const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo);
  if (fd < 0) Falha(erro, errno);
  ::fchmod(fd, modo);
  return fd;
}

// The destination may be missing or a regular file; anything else is refused.
void ColocaNoLugar(const fs::path& de, const fs::path& para) {
  struct stat st {};
  if (::lstat(para.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw errors::Erro("\"" + para.string() + "\" não é um arquivo comum e não será substituído");
  if (::rename(de.c_str(), para.c_str()) != 0) Falha("Não foi possível gravar o arquivo " + para.string(), errno);
}

ArquivoLido::ArquivoLido(const Pasta& pasta, const std::string& nome)
    : fd_(AbreRegular(pasta.fd(), nome, pasta.caminho() / nome)), caminho_(pasta.caminho() / nome) {}

ArquivoLido::~ArquivoLido() { FechaFd(fd_); }

std::size_t ArquivoLido::Le(char* destino, std::size_t n) {
  for (;;) {
    const ssize_t k = ::read(fd_, destino, n);
    if (k >= 0) return static_cast<std::size_t>(k);
    if (errno != EINTR) Falha("Não foi possível ler o arquivo " + caminho_.string(), errno);
  }
}

// True when the entry is gone afterwards: a missing one counts, and a folder is never deleted.
bool ApagaEntrada(const Pasta& pasta, const std::string& nome) {
  ExigeNomeSimples(nome);
  struct stat st {};
  if (::fstatat(pasta.fd(), nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  return !S_ISDIR(st.st_mode) && ::unlinkat(pasta.fd(), nome.c_str(), 0) == 0;
}

// Reads through a dup of the folder's descriptor because closedir closes the one it is given.
// Leftovers are hidden names ending in ".parcial-" plus six characters; they are collected first
// and deleted after the scan.
void ApagaTemporarios(const Pasta& pasta) {
  const int fd = ::dup(pasta.fd());
  if (fd < 0) return;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return;
  }
  std::vector<std::string> velhos;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    const auto p = n.rfind(kSufixoTemporario);
    if (n.size() > 1 && n[0] == '.' && p != std::string::npos && p + std::strlen(kSufixoTemporario) + 6 == n.size())
      velhos.push_back(n);
  }
  ::closedir(d);
  for (const auto& n : velhos) ::unlinkat(pasta.fd(), n.c_str(), 0);
}

}  // namespace kova::platform

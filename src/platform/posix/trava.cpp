#include "platform/trava.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errors/erro.h"
#include "platform/descritor.h"

namespace kova::platform {

namespace {

[[noreturn]] void Falha(const std::filesystem::path& arquivo, const std::string& motivo) {
  throw errors::Erro("Não foi possível abrir o arquivo de trava \"" + arquivo.string() + "\": " + motivo);
}

// Read and write for the folder's owner, and for its group when the group may
// write the folder; nobody else. Only who may write the installation may lock it.
mode_t ModoDaTrava(const struct stat& pasta) {
  return (pasta.st_mode & S_IWUSR ? 0600 : 0) | (pasta.st_mode & S_IWGRP ? 0060 : 0);
}

// Opened for writing (a read-only handle would let any account hold the lock),
// never through a link. The file follows the folder's owner, group and mode,
// which also mends a lock file left open to others.
int AbreArquivo(const std::filesystem::path& arquivo) {
  const std::filesystem::path pastaDaTrava = arquivo.has_parent_path() ? arquivo.parent_path() : ".";
  struct stat pasta {};
  if (::stat(pastaDaTrava.c_str(), &pasta) != 0) Falha(arquivo, std::strerror(errno));
  const mode_t modo = ModoDaTrava(pasta);
  Descritor fd(::open(arquivo.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, modo));
  if (!fd.valido()) Falha(arquivo, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) Falha(arquivo, "não é um arquivo comum");
  if (::geteuid() == 0 && (st.st_uid != pasta.st_uid || st.st_gid != pasta.st_gid))
    (void)!::fchown(fd.get(), pasta.st_uid, pasta.st_gid);  // without the right to, it stays root's
  if ((st.st_mode & 07777) != modo && (::geteuid() == 0 || st.st_uid == ::geteuid())) ::fchmod(fd.get(), modo);
  return fd.solta();
}

}  // namespace

std::optional<TravaArquivo> TravaArquivo::Tenta(const std::filesystem::path& arquivo) {
  TravaArquivo t(AbreArquivo(arquivo));
  int r;
  while ((r = ::flock(t.fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (r == 0) return t;
  if (errno == EWOULDBLOCK) return std::nullopt;
  throw errors::Erro("Não foi possível travar o arquivo \"" + arquivo.string() + "\": " + std::strerror(errno));
}

TravaArquivo::~TravaArquivo() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace kova::platform

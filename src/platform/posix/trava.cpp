#include "platform/trava.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errors/erro.h"

namespace kova::platform {

namespace {

// Readable by all: the window of a user and the service of root share the file;
// a read-only descriptor locks as well.
int AbreArquivo(const std::filesystem::path& arquivo) {
  int fd = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EACCES) fd = ::open(arquivo.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    throw errors::Erro("Não foi possível abrir o arquivo de trava \"" + arquivo.string() +
                       "\": " + std::strerror(errno));
  return fd;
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

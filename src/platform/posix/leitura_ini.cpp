/*
 * Reads a whole file into a string through one descriptor, refusing anything that is not a regular
 * file or that grows past a byte limit, and reports a path's device, inode, size and modification
 * time from stat.
 */
#include "platform/leitura_ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/descritor.h"

namespace kova::platform::ini {

std::string LeTudo(const std::filesystem::path& caminho, bool exigeLeitura, std::uint64_t limite) {
  const int opcoes = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (exigeLeitura ? O_NOFOLLOW : 0);
  Descritor fd(::open(caminho.c_str(), opcoes));
  if (!fd.valido()) {
    // A missing file or folder on the path reads as empty. When reading is not required, so does
    // any other failure except a link loop or ENXIO.
    if (errno == ENOENT || errno == ENOTDIR || (!exigeLeitura && errno != ELOOP && errno != ENXIO)) return "";
    if (errno == ELOOP) ErroLink(caminho);
    ErroLeitura(caminho, std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) ErroNaoComum(caminho);
  std::string s;
  char bloco[65536];
  for (;;) {
    const ssize_t k = ::read(fd.get(), bloco, sizeof bloco);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) ErroLeitura(caminho, std::strerror(errno));
    if (k == 0) return s;
    if (s.size() + static_cast<std::size_t>(k) > limite) ErroTamanho(caminho);
    s.append(bloco, static_cast<std::size_t>(k));
  }
}

Identidade IdentidadeDe(const std::filesystem::path& caminho) {
  struct stat st {};
  if (::stat(caminho.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

}  // namespace kova::platform::ini

/*
 * Implements the cross-process installation lock on Windows: Tenta opens or creates the lock file
 * and takes an exclusive lock on its first byte without waiting. On success the handle becomes a C
 * runtime descriptor held by the TravaArquivo, and the lock lasts until that descriptor is closed.
 */
#include "platform/trava.h"

#include "errors/erro.h"
#include "platform/windows/sistema.h"

namespace kova::platform {

std::optional<TravaArquivo> TravaArquivo::Tenta(const std::filesystem::path& arquivo) {
  // Shared for reading and writing: the lock is the first byte, not the file.
  windows::Handle h(::CreateFileW(arquivo.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  // Without write access an existing file is opened read-only, which still allows a lock.
  if (!h.valido() && ::GetLastError() == ERROR_ACCESS_DENIED)
    h = windows::Handle(::CreateFileW(arquivo.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION i{};
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so links and
  // directories are refused here; their error text is ERROR_INVALID_NAME because the open itself
  // succeeded.
  if (!h.valido() || !::GetFileInformationByHandle(h.get(), &i) ||
      (i.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
    throw errors::Erro("Não foi possível abrir o arquivo de trava \"" + arquivo.string() +
                       "\": " + windows::TextoErro(h.valido() ? ERROR_INVALID_NAME : ::GetLastError()));
  OVERLAPPED ov{};
  // One byte at offset zero, exclusive, without waiting.
  if (!::LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) {
    const DWORD e = ::GetLastError();
    // Either code means another holder has the lock, which is reported as nullopt rather than an
    // error.
    if (e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING) return std::nullopt;
    throw errors::Erro("Não foi possível travar o arquivo \"" + arquivo.string() + "\": " + windows::TextoErro(e));
  }
  // The descriptor takes ownership of the handle; if wrapping fails ParaDescritor has already
  // closed it, releasing the lock.
  const int fd = windows::ParaDescritor(h.Solta(), _O_RDONLY);
  if (fd < 0) throw errors::Erro("Não foi possível travar o arquivo \"" + arquivo.string() + "\"");
  return TravaArquivo(fd);
}

// Closing the handle releases the lock; the system does so too when the process ends.
TravaArquivo::~TravaArquivo() {
  if (fd_ >= 0) ::_close(fd_);
}

}  // namespace kova::platform

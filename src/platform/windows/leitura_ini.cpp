/*
 * Reads a file whole and reports a file's identity through Win32 handles. LeTudo opens with full
 * sharing, so other programs may still write, rename or delete the file. It checks that the opened
 * object is a plain disk file, then reads it in blocks under a size bound. IdentidadeDe joins the
 * volume serial, the file index, the size and the last write time from one handle.
 */
#include "platform/leitura_ini.h"

#include "platform/windows/sistema.h"

namespace kova::platform::ini {

namespace {
constexpr DWORD kCompartilha = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
}

std::string LeTudo(const std::filesystem::path& caminho, bool exigeLeitura, std::uint64_t limite) {
  // With exigeLeitura the reparse point itself is opened rather than followed, so a link shows up
  // through its attribute at the check below.
  windows::Handle h(::CreateFileW(caminho.c_str(), GENERIC_READ, kCompartilha, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | (exigeLeitura ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                                  nullptr));
  if (!h.valido()) {
    const DWORD e = ::GetLastError();
    // A missing file or folder gives an empty text. Any other open failure also gives an empty
    // text when exigeLeitura is false.
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || !exigeLeitura) return "";
    ErroLeitura(caminho, windows::TextoErro(e));
  }
  BY_HANDLE_FILE_INFORMATION i{};
  if (!::GetFileInformationByHandle(h.get(), &i)) ErroLeitura(caminho, windows::TextoErro(::GetLastError()));
  if (i.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ErroLink(caminho);
  if ((i.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) ||
      ::GetFileType(h.get()) != FILE_TYPE_DISK)
    ErroNaoComum(caminho);
  std::string s;
  char bloco[65536];
  for (;;) {
    DWORD k = 0;
    if (!::ReadFile(h.get(), bloco, sizeof bloco, &k, nullptr))
      ErroLeitura(caminho, windows::TextoErro(::GetLastError()));
    if (k == 0) return s;
    // The bound is checked before appending, so a file of exactly limite bytes passes and one byte
    // more is refused.
    if (s.size() + k > limite) ErroTamanho(caminho);
    s.append(bloco, k);
  }
}

Identidade IdentidadeDe(const std::filesystem::path& caminho) {
  windows::Handle h(::CreateFileW(caminho.c_str(), FILE_READ_ATTRIBUTES, kCompartilha, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION i{};
  // Any failure to open or query gives a default Identidade.
  if (!h.valido() || !::GetFileInformationByHandle(h.get(), &i)) return {};
  const std::uint64_t indice = (static_cast<std::uint64_t>(i.nFileIndexHigh) << 32) | i.nFileIndexLow;
  const std::uint64_t tamanho = (static_cast<std::uint64_t>(i.nFileSizeHigh) << 32) | i.nFileSizeLow;
  const std::uint64_t intervalos =
      (static_cast<std::uint64_t>(i.ftLastWriteTime.dwHighDateTime) << 32) | i.ftLastWriteTime.dwLowDateTime;
  // The write time counts 100 ns intervals, so the remainder within one second times 100 is
  // nanoseconds: a remainder of 1234567 gives 123456700.
  return {i.dwVolumeSerialNumber, indice, static_cast<std::int64_t>(tamanho), windows::SegundosDe(i.ftLastWriteTime),
          static_cast<long>(intervalos % 10000000) * 100};
}

}  // namespace kova::platform::ini

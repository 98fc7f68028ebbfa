#pragma once
// libarchive's file-name functions for the system's path characters: the
// narrow ones where paths are bytes, the wide ones where they are UTF-16.
#include <archive.h>

#include <cstddef>

namespace kova::catalog {

inline int AbreLeituraArchive(archive* a, const char* nome, std::size_t bloco) {
  return archive_read_open_filename(a, nome, bloco);
}
inline int AbreLeituraArchive(archive* a, const wchar_t* nome, std::size_t bloco) {
  return archive_read_open_filename_w(a, nome, bloco);
}
inline int AbreEscritaArchive(archive* a, const char* nome) { return archive_write_open_filename(a, nome); }
inline int AbreEscritaArchive(archive* a, const wchar_t* nome) { return archive_write_open_filename_w(a, nome); }

}  // namespace kova::catalog

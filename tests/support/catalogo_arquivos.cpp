/*
 * Builds archive files for the catalog tests in three ways. ZIP entries go through libarchive,
 * where an entry is a folder, a symlink or a regular file. 7z or ZIP archives come from running
 * the 7zz tool in a shell. RAR4 files with stored entries are written byte by byte, each header
 * framed by Bloco with a CRC computed by Crc32.
 */
#include "catalogo_arquivos.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "catalog/arquivo_archive.h"

namespace kova::testes {

void CriaZipLibarchive(const std::filesystem::path& zip, const std::vector<EntradaArquivo>& entradas,
                       const std::string& hdrcharset) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  // The header charset option must be set before the archive is opened.
  if (!hdrcharset.empty()) archive_write_set_format_option(a, "zip", "hdrcharset", hdrcharset.c_str());
  if (catalog::AbreEscritaArchive(a, zip.c_str()) != ARCHIVE_OK) {
    archive_write_free(a);
    // The handle is freed before the throw because no later code would release it.
    throw std::runtime_error("zip: " + zip.string());
  }
  for (const auto& e : entradas) {
    archive_entry* en = archive_entry_new();
    archive_entry_set_pathname_utf8(en, e.nome.c_str());
    archive_entry_set_mtime(en, e.mtime, 0);
    // A trailing "/" takes precedence, so a folder name that also has a link is still written as a
    // folder.
    if (!e.nome.empty() && e.nome.back() == '/') {
      archive_entry_set_filetype(en, AE_IFDIR);
      archive_entry_set_perm(en, 0755);
    } else if (!e.link.empty()) {
      archive_entry_set_filetype(en, AE_IFLNK);
      archive_entry_set_symlink(en, e.link.c_str());
      archive_entry_set_perm(en, 0777);
    } else {
      archive_entry_set_filetype(en, AE_IFREG);
      archive_entry_set_perm(en, 0644);
      // The size has to be set before the header is written, and data follows only for regular
      // files.
      archive_entry_set_size(en, static_cast<la_int64_t>(e.conteudo.size()));
    }
    archive_write_header(a, en);
    if (archive_entry_filetype(en) == AE_IFREG) archive_write_data(a, e.conteudo.data(), e.conteudo.size());
    archive_entry_free(en);
  }
  archive_write_close(a);
  archive_write_free(a);
}

bool Cria7zz(const std::filesystem::path& arquivo, const std::filesystem::path& pasta, const std::string& formato) {
  const std::string cmd =
      "cd '" + pasta.string() + "' && 7zz a -bd -y -t" + formato + " '" + arquivo.string() + "' . >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

namespace {

std::uint32_t Crc32(const std::string& s) {
  static const auto tabela = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      // This builds the lookup table for the standard reflected CRC-32. It is computed once on the
      // first call.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) c = tabela[(c ^ b) & 0xFF] ^ (c >> 8);
  // The register starts at all ones and is inverted at the end, as standard CRC-32 requires.
  return c ^ 0xFFFFFFFFu;
}

void Le16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

void Le32(std::string& s, std::uint32_t v) {
  Le16(s, v & 0xFFFF);
  Le16(s, v >> 16);
}

// A block: 2-byte CRC (low half of the CRC-32 of the rest of the header), then the rest.
std::string Bloco(const std::string& corpo) {
  std::string b;
  Le16(b, Crc32(corpo) & 0xFFFF);
  return b + corpo;
}

}  // namespace

void CriaRar4(const std::filesystem::path& rar, const std::vector<EntradaArquivo>& entradas) {
  // The explicit length 7 is needed, because the literal contains a NUL that would otherwise end
  // the string early.
  std::string out = std::string("Rar!\x1A\x07\x00", 7);
  std::string principal;
  principal += '\x73';
  Le16(principal, 0);
  // A header size of 13 counts CRC 2, type 1, flags 2, size 2 and 6 reserved bytes.
  Le16(principal, 13);
  Le16(principal, 0);
  Le32(principal, 0);
  out += Bloco(principal);
  for (const auto& e : entradas) {
    std::string h;
    h += '\x74';
    Le16(h, 0x8000);  // LONG_BLOCK
    // The 32 fixed bytes are CRC 2, type 1, flags 2, size 2, the two sizes 8, host 1, CRC 4, time
    // 4, version 1, method 1, name length 2 and attribute 4, and the name follows them.
    Le16(h, static_cast<std::uint32_t>(32 + e.nome.size()));
    Le32(h, static_cast<std::uint32_t>(e.conteudo.size()));  // packed size
    Le32(h, static_cast<std::uint32_t>(e.conteudo.size()));  // unpacked size
    h += '\x02';                                             // host: Windows
    Le32(h, Crc32(e.conteudo));
    // In DOS format the year counts from 1980, so 44 gives 2024. The fields are month 1, day 31,
    // hour 20 and minute 45, with 0 seconds.
    Le32(h, (44u << 25) | (1u << 21) | (31u << 16) | (20u << 11) | (45u << 5));  // 31/01/2024 20:45 (DOS)
    h += '\x14';                                                                 // version 2.0 needed
    h += '\x30';                                                                 // stored
    Le16(h, static_cast<std::uint32_t>(e.nome.size()));
    Le32(h, 0x20);  // archive attribute
    h += e.nome;
    // Because the method is stored, the packed data is just the raw content placed right after its
    // header.
    out += Bloco(h) + e.conteudo;
  }
  std::string fim;
  fim += '\x7B';
  Le16(fim, 0x4000);
  Le16(fim, 7);
  out += Bloco(fim);
  std::ofstream f(rar, std::ios::binary | std::ios::trunc);
  f << out;
}

}  // namespace kova::testes

/*
 * Writes a deflated ZIP with libarchive. Escreve opens the output and appends each entry through
 * AnexaArquivo, which streams the source in 1 MiB blocks under a header with its size and
 * modification time. Any failure removes the half-written archive and rethrows.
 */
#include "catalog/compacta.h"

#include <archive.h>
#include <archive_entry.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <system_error>

#include "catalog/arquivo_archive.h"
#include "errors/erro.h"

namespace kova::catalog {

namespace fs = std::filesystem;

namespace {

struct FechaEscrita {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct FechaEntrada {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// Uses libarchive's last error text, or a fixed fallback when it gives none.
[[noreturn]] void Falha(archive* a, const fs::path& zip) {
  const char* msg = archive_error_string(a);
  throw errors::Erro("Não foi possível gravar \"" + zip.string() + "\": " + (msg ? msg : "erro desconhecido"));
}

std::time_t DataDoArquivo(const fs::path& p) {
  using namespace std::chrono;
  // Converts file_clock to system_clock, then to whole seconds since the epoch for the entry's
  // time.
  return system_clock::to_time_t(time_point_cast<system_clock::duration>(file_clock::to_sys(fs::last_write_time(p))));
}

void AnexaArquivo(archive* a, const fs::path& zip, const EntradaZip& e) {
  std::ifstream f(e.origem, std::ios::binary);
  std::error_code ec;
  const auto tamanho = fs::file_size(e.origem, ec);
  if (!f || ec) throw errors::Erro("Não foi possível ler o arquivo \"" + e.origem.string() + "\".");
  std::unique_ptr<archive_entry, FechaEntrada> en(archive_entry_new());
  archive_entry_set_pathname(en.get(), e.nome.c_str());
  archive_entry_set_filetype(en.get(), AE_IFREG);
  archive_entry_set_perm(en.get(), 0644);
  // The size goes into the header before any data, so it is taken from the file system rather than
  // counted while reading.
  archive_entry_set_size(en.get(), static_cast<la_int64_t>(tamanho));
  archive_entry_set_mtime(en.get(), DataDoArquivo(e.origem), 0);
  if (archive_write_header(a, en.get()) != ARCHIVE_OK) Falha(a, zip);
  std::string bloco(1 << 20, '\0');
  // The last read hits end-of-file with a short block, but gcount still reports its bytes; for
  // example, 2.5 MiB gives two full blocks and one of 0.5 MiB.
  while (f) {
    f.read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
    const auto lidos = f.gcount();
    if (lidos > 0 && archive_write_data(a, bloco.data(), static_cast<std::size_t>(lidos)) < 0) Falha(a, zip);
  }
  // bad() separates a read error from the end-of-file that normally stops the loop.
  if (f.bad()) throw errors::Erro("Não foi possível ler o arquivo \"" + e.origem.string() + "\".");
  if (archive_write_finish_entry(a) != ARCHIVE_OK) Falha(a, zip);
}

void Escreve(const fs::path& zip, const std::vector<EntradaZip>& entradas) {
  std::unique_ptr<archive, FechaEscrita> a(archive_write_new());
  if (!a) throw errors::Erro("Sem memória para criar \"" + zip.string() + "\".");
  archive_write_set_format_zip(a.get());
  archive_write_zip_set_compression_deflate(a.get());
  if (AbreEscritaArchive(a.get(), zip.c_str()) != ARCHIVE_OK) Falha(a.get(), zip);
  for (const auto& e : entradas) AnexaArquivo(a.get(), zip, e);
  if (archive_write_close(a.get()) != ARCHIVE_OK) Falha(a.get(), zip);
}

}  // namespace

void CompactaZip(const fs::path& zip, const std::vector<EntradaZip>& entradas) {
  std::error_code ec;
  try {
    Escreve(zip, entradas);
  } catch (const fs::filesystem_error& e) {
    // Escreve's writer is freed during unwinding, so the output is closed before removal, and ec
    // keeps a failed removal from hiding the original error.
    fs::remove(zip, ec);
    // This comes from reading a source file's modification time; path1 names that file.
    throw errors::Erro("Não foi possível ler o arquivo \"" + e.path1().string() + "\".");
  } catch (...) {
    fs::remove(zip, ec);
    throw;
  }
}

}  // namespace kova::catalog

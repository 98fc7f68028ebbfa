#include "catalog/descompacta.h"

#include <archive.h>
#include <archive_entry.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include "errors/erro.h"
#include "platform/locale.h"

namespace kova::catalog {

namespace fs = std::filesystem;

void ProgressoDescompactacao::aoIniciarArquivo(const std::string&, std::int64_t tamanho) {
  tamanho_ = tamanho < 0 ? 0 : tamanho;
  total_ = tamanho_ > kMaximoBarra ? kMaximoBarra : tamanho_;
  ui_.defineProgresso(platform::Barra::ProgressBar, 0, total_);
  ui_.processMessages();
}

void ProgressoDescompactacao::aoProgresso(std::int64_t posicao) {
  ui_.defineProgresso(platform::Barra::ProgressBar, Posicao(total_, tamanho_, posicao), total_);
  ui_.processMessages();
}

void ProgressoDescompactacao::Zera() {
  ui_.defineProgresso(platform::Barra::ProgressBar, 0, total_);
  ui_.processMessages();
}

std::int64_t ProgressoDescompactacao::Posicao(std::int64_t total, std::int64_t s, std::int64_t p) {
  if (total == s) return p;
  if (p == s || s <= 0) return total;
  // total * p overflows 64 bits once p passes 4 GiB: the product is taken in 128 bits.
  const __int128 produto = static_cast<__int128>(total) * p;
  return static_cast<std::int64_t>((produto + s / 2) / s);
}

namespace {

struct FechaLeitura {
  void operator()(archive* a) const { archive_read_free(a); }
};
using Leitura = std::unique_ptr<archive, FechaLeitura>;

[[noreturn]] void FalhaArchive(archive* a, const std::string& contexto) {
  const char* msg = archive_error_string(a);
  throw errors::Erro(msg ? std::string(msg) : contexto);
}

Leitura AbreArquivo(const fs::path& arquivo) {
  Leitura a(archive_read_new());
  if (!a) throw errors::Erro("Sem memória para abrir o arquivo compactado.");
  archive_read_support_format_zip(a.get());
  archive_read_support_format_7zip(a.get());
  archive_read_support_format_rar(a.get());
  archive_read_support_format_rar5(a.get());
  // Windows archivers store names in the OEM code page without the UTF-8 flag;
  // names that carry the flag are left alone.
  archive_read_set_options(a.get(), "hdrcharset=CP850");
  if (archive_read_open_filename(a.get(), arquivo.c_str(), 1 << 20) != ARCHIVE_OK) {
    FalhaArchive(a.get(), "Não foi possível abrir \"" + arquivo.string() + "\".");
  }
  return a;
}

std::string NomeDaEntrada(archive_entry* e) {
  if (const char* u = archive_entry_pathname_utf8(e)) return u;
  if (const char* m = archive_entry_pathname(e)) return m;
  throw errors::Erro("Entrada sem nome no arquivo compactado.");
}

// The entry's path relative to the target folder (empty: the folder itself).
// Backslashes separate folders as on Windows; absolute names, drive letters and
// ".." are refused (no value).
std::optional<fs::path> CaminhoRelativo(const std::string& nome) {
  std::string n = nome;
  for (auto& c : n) {
    if (c == '\\') c = '/';
  }
  const bool absoluto = !n.empty() && n[0] == '/';
  const bool drive = n.size() >= 2 && n[1] == ':';
  if (n.empty() || absoluto || drive) return std::nullopt;
  fs::path rel;
  std::size_t ini = 0;
  while (ini <= n.size()) {
    auto fim = n.find('/', ini);
    if (fim == std::string::npos) fim = n.size();
    const std::string parte = n.substr(ini, fim - ini);
    if (parte == "..") return std::nullopt;
    if (!parte.empty() && parte != ".") rel /= parte;
    ini = fim + 1;
  }
  return rel;
}

[[noreturn]] void Recusa(const std::string& nome, const std::string& motivo) {
  throw errors::Erro("Entrada \"" + nome + "\" recusada: " + motivo + ".");
}

// Refuses to write through a link already inside the target folder.
void VerificaSemLinks(const fs::path& pasta, const fs::path& rel, const std::string& nome) {
  fs::path p = pasta;
  for (auto it = rel.begin(); it != rel.end(); ++it) {
    if (std::next(it) == rel.end()) break;
    p /= *it;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(p, ec))) Recusa(nome, "o caminho passa por um link");
  }
}

void DefineData(const fs::path& destino, archive_entry* e) {
  if (!archive_entry_mtime_is_set(e)) return;
  using namespace std::chrono;
  auto t = system_clock::from_time_t(archive_entry_mtime(e)) +
           duration_cast<system_clock::duration>(nanoseconds(archive_entry_mtime_nsec(e)));
  std::error_code ec;
  fs::last_write_time(destino, file_clock::from_sys(t), ec);
}

// Streams the current entry into `destino`, block by block.
void CopiaDados(archive* a, const fs::path& destino, EventosDescompactacao* eventos) {
  std::ofstream f(destino, std::ios::binary | std::ios::trunc);
  if (!f) throw errors::Erro("Não foi possível criar o arquivo \"" + destino.string() + "\".");
  std::int64_t posicao = 0;
  for (;;) {
    const void* bloco;
    std::size_t tamanho;
    la_int64_t offset;
    const int r = archive_read_data_block(a, &bloco, &tamanho, &offset);
    if (r == ARCHIVE_EOF) break;
    if (r < ARCHIVE_WARN) FalhaArchive(a, "Erro ao ler o arquivo compactado.");
    if (offset != posicao) f.seekp(offset);  // sparse entries
    f.write(static_cast<const char*>(bloco), static_cast<std::streamsize>(tamanho));
    if (!f) throw errors::Erro("Não foi possível gravar o arquivo \"" + destino.string() + "\".");
    posicao = offset + static_cast<std::int64_t>(tamanho);
    if (eventos) eventos->aoProgresso(posicao);
  }
  f.close();
  if (!f) throw errors::Erro("Não foi possível gravar o arquivo \"" + destino.string() + "\".");
}

// A whole new file replaces the old one; a failed entry leaves the old one as it was.
void ExtraiArquivo(archive* a, archive_entry* e, const fs::path& destino, EventosDescompactacao* eventos) {
  fs::path parcial = destino;
  parcial += ".kova-parcial";
  try {
    CopiaDados(a, parcial, eventos);
    DefineData(parcial, e);
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(destino, ec))) {
      throw errors::Erro("\"" + destino.string() + "\" é uma pasta.");
    }
    fs::rename(parcial, destino);  // replaces a file or a link, never follows it
  } catch (...) {
    std::error_code ec;
    fs::remove(parcial, ec);
    throw;
  }
}

void ExtraiEntrada(archive* a, archive_entry* e, const fs::path& pasta, EventosDescompactacao* eventos) {
  const std::string nome = NomeDaEntrada(e);
  const auto caminho = CaminhoRelativo(nome);
  if (!caminho) Recusa(nome, "caminho fora da pasta de destino");
  if (archive_entry_hardlink(e) || archive_entry_filetype(e) == AE_IFLNK) Recusa(nome, "links não são aceitos");
  const fs::path& rel = *caminho;
  if (rel.empty() && archive_entry_filetype(e) == AE_IFDIR) return;  // "./": the folder itself
  if (rel.empty()) Recusa(nome, "caminho fora da pasta de destino");
  VerificaSemLinks(pasta, rel, nome);
  const fs::path destino = pasta / rel;
  if (archive_entry_filetype(e) == AE_IFDIR) {
    fs::create_directories(destino);
    return;
  }
  if (archive_entry_filetype(e) != AE_IFREG) Recusa(nome, "tipo de entrada não aceito");
  fs::create_directories(destino.parent_path());
  if (eventos) {
    eventos->aoIniciarArquivo(rel.generic_string(), archive_entry_size_is_set(e) ? archive_entry_size(e) : 0);
  }
  ExtraiArquivo(a, e, destino, eventos);
}

void Extrai(const fs::path& pasta, const fs::path& arquivo, EventosDescompactacao* eventos) {
  Leitura a = AbreArquivo(arquivo);
  for (;;) {
    archive_entry* e;
    const int r = archive_read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF) break;
    if (r < ARCHIVE_WARN) FalhaArchive(a.get(), "Erro ao ler o arquivo compactado.");
    ExtraiEntrada(a.get(), e, pasta, eventos);
  }
}

}  // namespace

bool DescompactaArquivo(const fs::path& pasta, const fs::path& arquivo, EventosDescompactacao* eventos) {
  platform::GaranteLocaleUtf8();
  const std::string prefixo = "Ocorreram problemas!!!\rErro: ";
  try {
    Extrai(pasta, arquivo, eventos);
  } catch (const errors::Erro& e) {
    throw errors::Erro(prefixo + e.what());
  } catch (const fs::filesystem_error& e) {
    throw errors::Erro(prefixo + "Falha de arquivo: " + e.path1().string() + " (" + e.code().message() + ")");
  } catch (const std::exception& e) {
    throw errors::Erro(prefixo + e.what());
  }
  return true;
}

}  // namespace kova::catalog

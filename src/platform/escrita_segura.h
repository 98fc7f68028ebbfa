#pragma once
// The one way the updater creates, replaces and reads files in the installation.
// Paths inside a folder are opened relative to it (openat) and never through a
// link; a new version is written under a fresh temporary name (O_EXCL) and
// renamed into place only when whole, so the old file stays on any failure.
// Modes are set explicitly, whatever the umask. Link, folder or other
// non-regular files are never replaced nor read.
//
//   platform::Pasta p(dir);
//   platform::ArquivoNovo f(p, "modulo.exe", platform::kModoArquivo);
//   f.Escreve(dados, n);   // repeatedly; throws on a full disk
//   f.Conclui();           // rename into place; without it the temp file goes
//
// Every failure raises errors::Erro with a Portuguese text.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kova::platform {

// Modes of what the updater creates.
inline constexpr mode_t kModoPasta = 0755;
inline constexpr mode_t kModoArquivo = 0644;    // modules, archives, catalog
inline constexpr mode_t kModoPrivado = 0600;    // proxi.txt, state files
inline constexpr mode_t kModoHistorico = 0640;  // DownloadLog files

// Free space a write must leave on the folder's file system.
inline constexpr std::uint64_t kReservaLivre = 64ull << 20;
inline constexpr const char* kSemEspaco = "espaço em disco insuficiente";

// An open folder. The path given is followed as the settings name it; the
// subfolders below it are opened component by component without following links.
// Copies share the open folder.
class Pasta {
 public:
  explicit Pasta(const std::filesystem::path& caminho);

  // The subfolder `rel` (relative, no ".."), each missing component created
  // with kModoPasta when `cria`. A link or a file on the way is an error.
  Pasta Sub(const std::filesystem::path& rel, bool cria) const;

  int fd() const { return *fd_; }
  const std::filesystem::path& caminho() const { return caminho_; }

 private:
  Pasta(int fd, std::filesystem::path caminho);
  std::shared_ptr<const int> fd_;
  std::filesystem::path caminho_;
};

// The folder `caminho`, opened as Pasta(caminho) after each missing folder of
// it was created with kModoPasta, whatever the umask.
Pasta AbreOuCriaPasta(const std::filesystem::path& caminho);

// `nome` in `pasta` is a regular file of this process's user with no other
// name (not a link, nor a hard link to a file elsewhere): one the updater may
// continue.
bool ArquivoProprio(const Pasta& pasta, const std::string& nome);
// The permission bits of the regular file `nome` in `pasta` (a link is not
// followed), for its next version; `padrao` when there is no such file.
mode_t ModoAtual(const Pasta& pasta, const std::string& nome, mode_t padrao);

// A new version of `nome` (a plain name) in a folder, being written.
class ArquivoNovo {
 public:
  // Creates the temporary file "." + nome + ".parcial-XXXXXX" with `modo`.
  // Writes stop with kSemEspaco when less than `reserva` bytes would stay free.
  ArquivoNovo(const Pasta& pasta, const std::string& nome, mode_t modo, std::uint64_t reserva = kReservaLivre);
  ~ArquivoNovo();  // removes the temporary file unless Conclui() succeeded
  ArquivoNovo(const ArquivoNovo&) = delete;
  ArquivoNovo& operator=(const ArquivoNovo&) = delete;

  void Escreve(const void* dados, std::size_t n);
  void Escreve(std::string_view s) { Escreve(s.data(), s.size()); }
  // Writes `n` bytes at `offset` (sparse archive entries); the size follows.
  void EscreveEm(std::int64_t offset, const void* dados, std::size_t n);
  // Sets the modification time (seconds and nanoseconds since the epoch).
  void DefineData(std::int64_t segundos, long nanos);
  // Flushes and closes the temporary file, which stays until Conclui() or the
  // destructor: many new files can wait for one Conclui() each.
  void Fecha();
  // Flushes and renames over `nome`. Refuses when `nome` is a link, a folder or
  // any other non-regular file (the temporary file is then removed).
  void Conclui();
  // The same, but only when no entry has the name yet: raises otherwise (and
  // the temporary file goes).
  void ConcluiSemSubstituir();

  std::uint64_t escritos() const { return escritos_; }
  const std::string& nome() const { return nome_; }
  // The temporary file's path, for messages and tests.
  std::filesystem::path temporario() const;

 private:
  std::string Caminho() const;
  void Descarta();
  Pasta pasta_;
  std::string nome_, temp_;
  int fd_ = -1;
  std::uint64_t reserva_;
  std::uint64_t escritos_ = 0;
  bool pendente_ = true;  // the temporary file exists
};

// Raises kSemEspaco when writing `n` bytes more to the open file `fd` would
// leave less than `reserva` bytes free on its file system.
void ExigeEspacoLivre(int fd, std::size_t n, std::uint64_t reserva = kReservaLivre);

// A transfer's own partial file at `arquivo`, opened for writing without
// following a link: continued when `continua` and it is a regular file of
// ours with no other name, otherwise any old entry is removed and a new file
// created with `modo`. Returns the descriptor (the caller closes it).
int AbreParcial(const std::filesystem::path& arquivo, bool continua, mode_t modo = kModoArquivo);
// Renames the whole file `de` over `para` (same folder); refuses when `para`
// is a link, a folder or another non-regular file.
void ColocaNoLugar(const std::filesystem::path& de, const std::filesystem::path& para);

// Writes `conteudo` as `nome` in `pasta` through ArquivoNovo.
void GravaArquivo(const Pasta& pasta, const std::string& nome, std::string_view conteudo, mode_t modo,
                  std::uint64_t reserva = kReservaLivre);
void GravaArquivo(const std::filesystem::path& pasta, const std::string& nome, std::string_view conteudo, mode_t modo,
                  std::uint64_t reserva = kReservaLivre);
// `arquivo` split into its folder and name, for the same.
void GravaArquivo(const std::filesystem::path& arquivo, std::string_view conteudo, mode_t modo);

// A regular file opened for reading without following a link (a link, folder,
// device or pipe is an error), read in blocks.
class ArquivoLido {
 public:
  explicit ArquivoLido(const std::filesystem::path& arquivo);
  ArquivoLido(const Pasta& pasta, const std::string& nome);
  ~ArquivoLido();
  ArquivoLido(const ArquivoLido&) = delete;
  ArquivoLido& operator=(const ArquivoLido&) = delete;
  // Up to `n` bytes; 0 at the end.
  std::size_t Le(char* destino, std::size_t n);

 private:
  int fd_;
  std::filesystem::path caminho_;
};

// Reads the regular file `nome` of `pasta`, opened without following a link.
// A link, folder, device or pipe, or a file larger than `limite`, is an error.
std::string LeArquivo(const Pasta& pasta, const std::string& nome, std::uint64_t limite);
std::string LeArquivo(const std::filesystem::path& arquivo, std::uint64_t limite);

// Deletes the file or link `nome` from `pasta` when it exists; a link is
// deleted, never followed. False when it exists and could not be deleted
// (a folder is never deleted).
bool ApagaEntrada(const Pasta& pasta, const std::string& nome);

// Removes temporary files that an interrupted write left in `pasta`.
void ApagaTemporarios(const Pasta& pasta);

}  // namespace kova::platform

/*
 * Windows side of safe file writing. Pasta wraps a held-open folder handle as a CRT descriptor,
 * and Sub walks down one component at a time, refusing links and non-folders. ArquivoNovo writes
 * into a hidden temporary ".name.parcial-<suffix>" in the same folder. Its order of calls is
 * create, EscreveEm, optionally DefineData, then Conclui or ConcluiSemSubstituir to put the file
 * in place, or Descarta to delete it. ApagaTemporarios later clears temporaries left behind,
 * including program files that Substitui moved aside.
 */
#include "platform/escrita_segura.h"

#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "errors/erro.h"
#include "platform/escrita_segura_sistema.h"
#include "platform/windows/sistema.h"

// Windows: every folder on the way is held open without delete sharing, so it
// can be neither renamed nor replaced by a link while its entries are used by
// path; entries are opened without following a reparse point (symbolic link,
// junction) and refused when they are one. Modes have no meaning here except
// kModoPrivado, which becomes an ACL for Administrators, SYSTEM and this account.
namespace kova::platform {

namespace fs = std::filesystem;

// Simply defers to windows::NomeAceito.
bool NomeSimples(const std::string& nome) { return windows::NomeAceito(nome); }

bool Reparse(DWORD atributos) { return (atributos & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool Pasta_(DWORD atributos) { return (atributos & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// A regular file here is anything that is not a folder, a reparse point or a device.
bool Regular(const BY_HANDLE_FILE_INFORMATION& i) {
  return !Pasta_(i.dwFileAttributes) && !Reparse(i.dwFileAttributes) && !(i.dwFileAttributes & FILE_ATTRIBUTE_DEVICE);
}
using windows::Handle;
using windows::Largo;

namespace {

const char* const kSufixoTemporario = ".parcial-";
// Without FILE_SHARE_DELETE, a folder opened by AbrePasta cannot be deleted or renamed by others
// while held. AbreEntrada adds delete sharing for ordinary entries.
constexpr DWORD kCompartilha = FILE_SHARE_READ | FILE_SHARE_WRITE;

[[noreturn]] void Falha(const std::string& texto, DWORD erro) {
  throw errors::Erro(texto + ": " + windows::TextoErro(erro));
}

// Opens an entry without following a reparse point; the caller checks what it is.
Handle AbreEntrada(const fs::path& p, DWORD acesso, DWORD disposicao, DWORD flags = 0,
                   SECURITY_ATTRIBUTES* sa = nullptr) {
  return Handle(::CreateFileW(p.c_str(), acesso, kCompartilha | FILE_SHARE_DELETE, sa, disposicao,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr));
}

std::optional<BY_HANDLE_FILE_INFORMATION> Informacao(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION i{};
  if (!::GetFileInformationByHandle(h, &i)) return std::nullopt;
  return i;
}

// The attributes of an entry itself, through a handle opened on the entry (a
// link is not followed); empty when missing. An entry that exists but cannot be
// opened as itself counts as a link: never followed nor replaced.
std::optional<DWORD> Atributos(const fs::path& p) {
  // FILE_FLAG_BACKUP_SEMANTICS is what allows a folder to be opened here, and
  // FILE_FLAG_OPEN_REPARSE_POINT makes the open describe the link rather than its target.
  Handle h(::CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, kCompartilha | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valido()) {
    const DWORD e = ::GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return std::nullopt;
    ::SetLastError(e);
    return FILE_ATTRIBUTE_REPARSE_POINT;
  }
  const auto i = Informacao(h.get());
  // An entry whose information cannot be read is treated as missing.
  if (!i) return std::nullopt;
  return i->dwFileAttributes;
}

// A folder held open (no delete sharing), `segue` following a link at its own name.
HANDLE AbrePasta(const fs::path& p, bool segue) {
  Handle h(::CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, kCompartilha, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | (segue ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
  if (!h.valido()) Falha("Não foi possível abrir a pasta " + p.string(), ::GetLastError());
  const auto i = Informacao(h.get());
  if (!i || !Pasta_(i->dwFileAttributes) || (!segue && Reparse(i->dwFileAttributes)))
    throw errors::Erro("Não foi possível abrir a pasta " + p.string() + ": não é uma pasta comum");
  // Ownership of the handle passes to the caller, which turns it into a descriptor.
  return h.Solta();
}

// The security of a private file: full control for Administrators, SYSTEM and
// the account running the updater, nothing inherited.
class SegurancaPrivada {
 public:
  SegurancaPrivada() {
    const std::wstring sddl = L"D:P(A;;FA;;;BA)(A;;FA;;;SY)(A;;FA;;;" + windows::ContaDoProcesso() + L")";
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descritor_, nullptr))
      Falha("Permissões do arquivo", ::GetLastError());
    // The handle is not inheritable. The descriptor is owned by this object and freed with
    // LocalFree, as ConvertStringSecurityDescriptorToSecurityDescriptorW requires.
    atributos_ = SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), descritor_, FALSE};
  }
  ~SegurancaPrivada() { ::LocalFree(descritor_); }
  SegurancaPrivada(const SegurancaPrivada&) = delete;
  SegurancaPrivada& operator=(const SegurancaPrivada&) = delete;
  SECURITY_ATTRIBUTES* atributos() { return &atributos_; }

 private:
  PSECURITY_DESCRIPTOR descritor_ = nullptr;
  SECURITY_ATTRIBUTES atributos_{};
};

// Private means no group or other bits at all: 0600 is private, 0640 is not.
bool Privado(mode_t modo) { return (modo & 077) == 0; }

// Creates `p` anew (never over an existing entry), private when `modo` says so.
Handle CriaNovo(const fs::path& p, mode_t modo, DWORD acesso) {
  // The optional keeps the descriptor alive until CreateFileW has used it.
  std::optional<SegurancaPrivada> seguranca;
  if (Privado(modo)) seguranca.emplace();
  return AbreEntrada(p, acesso, CREATE_NEW, 0, seguranca ? seguranca->atributos() : nullptr);
}

// Moves `de` over `para`; a running program at `para` (which Windows does not
// let go) is first renamed aside under a temporary name, removed later.
bool Substitui(const fs::path& de, const fs::path& para) {
  constexpr DWORD kModo = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (::MoveFileExW(de.c_str(), para.c_str(), kModo)) return true;
  const DWORD erro = ::GetLastError();
  // Only an access or sharing failure justifies moving the target aside; other errors go back with
  // the last error intact.
  if (erro != ERROR_ACCESS_DENIED && erro != ERROR_SHARING_VIOLATION) return false;
  const fs::path aparte = para.parent_path() / ("." + para.filename().string() + kSufixoTemporario + Sufixo());
  if (!::MoveFileExW(para.c_str(), aparte.c_str(), MOVEFILE_WRITE_THROUGH)) {
    ::SetLastError(erro);
    return false;
  }
  if (::MoveFileExW(de.c_str(), para.c_str(), kModo)) {
    ::DeleteFileW(aparte.c_str());  // fails while it runs; ApagaTemporarios retries
    return true;
  }
  const DWORD segundo = ::GetLastError();
  ::MoveFileExW(aparte.c_str(), para.c_str(), MOVEFILE_WRITE_THROUGH);
  ::SetLastError(segundo);
  return false;
}

// Refuses to replace what is not a regular file.
void ExigeSubstituivel(const fs::path& p) {
  const auto a = Atributos(p);
  if (a && (Pasta_(*a) || Reparse(*a) || (*a & FILE_ATTRIBUTE_DEVICE)))
    throw errors::Erro("\"" + p.string() + "\" não é um arquivo comum e não será substituído");
}

// Writes in chunks of at most 1 GiB, because WriteFile takes a DWORD count. A negative offset
// writes at the current position, and any other offset is split into 32-bit halves. For example,
// 0x100000010 gives Offset 0x10 and OffsetHigh 1. A write that reports 0 bytes counts as failure,
// which prevents an endless loop.
bool EscreveTudo(HANDLE h, const char* p, std::size_t n, std::int64_t offset) {
  while (n > 0) {
    const DWORD bloco = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    DWORD k = 0;
    OVERLAPPED ov{};
    if (offset >= 0) {
      ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
      ov.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    }
    if (!::WriteFile(h, p, bloco, &k, offset >= 0 ? &ov : nullptr) || k == 0) return false;
    p += k;
    n -= k;
    if (offset >= 0) offset += k;
  }
  return true;
}

int AbreRegular(const fs::path& caminho) {
  Handle h = AbreEntrada(caminho, GENERIC_READ, OPEN_EXISTING);
  if (!h.valido()) Falha("Não foi possível abrir o arquivo " + caminho.string(), ::GetLastError());
  const auto i = Informacao(h.get());
  // A disk file type rules out pipes and character devices that passed the attribute check.
  if (!i || !Regular(*i) || ::GetFileType(h.get()) != FILE_TYPE_DISK)
    throw errors::Erro("\"" + caminho.string() + "\" não é um arquivo comum");
  return windows::ParaDescritor(h.Solta(), _O_RDONLY);
}

void FechaFd(int& fd) {
  if (fd >= 0) ::_close(fd);
  fd = -1;
}

}  // namespace

// Copies of a Pasta share one descriptor, which the deleter closes when the last copy goes. If fd
// is negative, the deleter skips the close, so throwing here leaks nothing.
Pasta::Pasta(int fd, fs::path caminho)
    : fd_(new int(fd),
          [](const int* p) {
            if (*p >= 0) ::_close(*p);
            delete p;
          }),
      caminho_(std::move(caminho)) {
  if (fd < 0) throw errors::Erro("Não foi possível abrir a pasta " + caminho_.string());
}

// Only this constructor follows a link at the folder's own name; Sub never does.
Pasta::Pasta(const fs::path& caminho) : Pasta(windows::ParaDescritor(AbrePasta(caminho, true), 0), caminho) {}

// Each component is checked before creation, created if asked, then opened without following a
// link. A link swapped in after creation therefore fails AbrePasta's reparse check. For example,
// rel "a/b" under C:\x opens C:\x\a and then C:\x\a\b, each held while the next is used.
Pasta Pasta::Sub(const fs::path& rel, bool cria) const {
  Pasta atual = *this;
  for (const auto& parte : rel) {
    const std::string nome = parte.string();
    if (nome.empty() || nome == "." || parte == rel.root_directory()) continue;
    ExigeNomeSimples(nome);
    const fs::path caminho = atual.caminho_ / nome;
    if (const auto a = Atributos(caminho); a && (Reparse(*a) || !Pasta_(*a)))
      throw errors::Erro("Não foi possível abrir a pasta " + caminho.string() + ": não é uma pasta comum");
    if (cria && !::CreateDirectoryW(caminho.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
      Falha("Não foi possível criar a pasta " + caminho.string(), ::GetLastError());
    atual = Pasta(windows::ParaDescritor(AbrePasta(caminho, false), 0), caminho);
  }
  return atual;
}

Pasta AbreOuCriaPasta(const fs::path& caminho) {
  fs::path existente = caminho, faltam;
  std::error_code ec;
  while (existente.has_relative_path() && existente.filename().empty()) existente = existente.parent_path();
  // Climbs to the deepest existing ancestor and collects the missing names. For example, with only
  // C:\a present, C:\a\b\c gives existente C:\a and faltam "b\c". If no ancestor exists, the walk
  // starts from ".".
  while (!existente.empty() && existente != existente.root_path() && !fs::exists(existente, ec)) {
    faltam = existente.filename() / faltam;
    existente = existente.parent_path();
  }
  return Pasta(existente.empty() ? fs::path(".") : existente).Sub(faltam, true);
}

bool ArquivoProprio(const Pasta& pasta, const std::string& nome) {
  ExigeNomeSimples(nome);
  Handle h = AbreEntrada(pasta.caminho() / nome, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  if (!h.valido()) return false;
  const auto i = Informacao(h.get());
  // A file with more than one hard link is not treated as this folder's own.
  return i && Regular(*i) && i->nNumberOfLinks == 1;
}

mode_t ModoAtual(const Pasta&, const std::string& nome, mode_t padrao) {
  ExigeNomeSimples(nome);
  return padrao;  // the ACL of a replaced file is the folder's or the private one
}

ArquivoNovo::ArquivoNovo(const Pasta& pasta, const std::string& nome, mode_t modo, std::uint64_t reserva)
    : pasta_(pasta), nome_(nome), reserva_(reserva) {
  ExigeNomeSimples(nome);
  // On a name collision a new suffix is tried, and other errors fail at once. After more than 100
  // collisions the error is raised.
  for (int tentativa = 0; fd_ < 0; ++tentativa) {
    temp_ = "." + nome + kSufixoTemporario + Sufixo();
    Handle h = CriaNovo(pasta_.caminho() / temp_, modo, GENERIC_WRITE | FILE_READ_ATTRIBUTES);
    if (!h.valido()) {
      const DWORD e = ::GetLastError();
      if (e != ERROR_FILE_EXISTS || tentativa > 100) Falha("Não foi possível criar o arquivo " + Caminho(), e);
      continue;
    }
    fd_ = windows::ParaDescritor(h.Solta(), _O_WRONLY);
    if (fd_ < 0) throw errors::Erro("Não foi possível criar o arquivo " + Caminho());
  }
}

void ArquivoNovo::Descarta() {
  FechaFd(fd_);
  if (pendente_) ::DeleteFileW(temporario().c_str());
  pendente_ = false;
}

void ArquivoNovo::EscreveEm(std::int64_t offset, const void* dados, std::size_t n) {
  if (fd_ < 0) throw errors::Erro("Arquivo já fechado: " + Caminho());
  // Free space is checked again before every write.
  ExigeEspacoLivre(fd_, n, reserva_);
  if (!EscreveTudo(windows::DoDescritor(fd_), static_cast<const char*>(dados), n, offset))
    Falha("Não foi possível gravar o arquivo " + Caminho(), ::GetLastError());
  escritos_ += n;
}

// Sets the last access and last write times; the creation time is left alone. Nothing happens once
// the file is closed.
void ArquivoNovo::DefineData(std::int64_t segundos, long nanos) {
  const FILETIME t = windows::FileTimeDe(segundos, nanos);
  if (fd_ >= 0) ::SetFileTime(windows::DoDescritor(fd_), nullptr, &t, &t);
}

void ArquivoNovo::Fecha() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // fd_ is cleared first, so a failed close is not retried and a second Fecha does nothing. The
  // error is captured before _close can overwrite it.
  fd_ = -1;
  const bool ok = ::FlushFileBuffers(windows::DoDescritor(fd));
  const DWORD e = ::GetLastError();
  if (::_close(fd) != 0 || !ok) Falha("Não foi possível gravar o arquivo " + Caminho(), e);
}

void ArquivoNovo::Conclui() {
  if (!pendente_) throw errors::Erro("Arquivo já concluído: " + Caminho());
  // The target is checked before closing, so a folder or link at the name leaves the temporary
  // pending for Descarta.
  ExigeSubstituivel(pasta_.caminho() / nome_);
  Fecha();
  if (!Substitui(temporario(), pasta_.caminho() / nome_))
    Falha("Não foi possível gravar o arquivo " + Caminho(), ::GetLastError());
  pendente_ = false;
}

void ArquivoNovo::ConcluiSemSubstituir() {
  if (!pendente_) throw errors::Erro("Arquivo já concluído: " + Caminho());
  Fecha();
  // Without MOVEFILE_REPLACE_EXISTING, the move fails if the name is already taken.
  if (!::MoveFileExW(temporario().c_str(), (pasta_.caminho() / nome_).c_str(), MOVEFILE_WRITE_THROUGH))
    Falha("Não foi possível criar o arquivo \"" + Caminho() + "\" (ele já existe?)", ::GetLastError());
  pendente_ = false;
}

// Finds the folder of the open file from its final path, up to and including the last backslash.
// If that path or the free-space query fails, no check is made. With a reserve of 1 MiB and n of 4
// KiB, at least 1 MiB + 4 KiB must be free to the caller.
void ExigeEspacoLivre(int fd, std::size_t n, std::uint64_t reserva) {
  wchar_t caminho[MAX_PATH * 4];
  const DWORD k = ::GetFinalPathNameByHandleW(windows::DoDescritor(fd), caminho, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  if (k == 0 || k >= MAX_PATH * 4) return;
  std::wstring pasta(caminho, k);
  pasta = pasta.substr(0, pasta.find_last_of(L'\\') + 1);
  ULARGE_INTEGER livre{};
  if (!::GetDiskFreeSpaceExW(pasta.c_str(), &livre, nullptr, nullptr)) return;
  if (livre.QuadPart < reserva + n) throw errors::Erro(kSemEspaco);
}

int AbreParcial(const fs::path& arquivo, bool continua, mode_t modo) {
  const std::string erro = "Não foi possível criar o arquivo " + arquivo.string();
  // The file is appended to only when it is a regular file with a single link; otherwise the code
  // falls through and recreates it.
  if (continua) {
    Handle h = AbreEntrada(arquivo, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, OPEN_EXISTING);
    const auto i = h.valido() ? Informacao(h.get()) : std::nullopt;
    if (i && Regular(*i) && i->nNumberOfLinks == 1) return windows::ParaDescritor(h.Solta(), _O_WRONLY | _O_APPEND);
  }
  if (const auto a = Atributos(arquivo)) {
    // A folder link is removed with RemoveDirectoryW and a file with DeleteFileW. A real folder is
    // never removed, so it makes the name count as in use.
    const bool removido =
        Pasta_(*a) ? Reparse(*a) && ::RemoveDirectoryW(arquivo.c_str()) : ::DeleteFileW(arquivo.c_str());
    if (!removido) throw errors::Erro(erro + ": o nome está em uso");
  }
  Handle h = CriaNovo(arquivo, modo, GENERIC_WRITE | FILE_READ_ATTRIBUTES);
  if (!h.valido()) Falha(erro, ::GetLastError());
  return windows::ParaDescritor(h.Solta(), _O_WRONLY);
}

void ColocaNoLugar(const fs::path& de, const fs::path& para) {
  ExigeSubstituivel(para);
  if (!Substitui(de, para)) Falha("Não foi possível gravar o arquivo " + para.string(), ::GetLastError());
}

ArquivoLido::ArquivoLido(const Pasta& pasta, const std::string& nome)
    : fd_((ExigeNomeSimples(nome), AbreRegular(pasta.caminho() / nome))), caminho_(pasta.caminho() / nome) {}

ArquivoLido::~ArquivoLido() { FechaFd(fd_); }

// Reads at most 1 GiB per call and returns 0 at end of file.
std::size_t ArquivoLido::Le(char* destino, std::size_t n) {
  DWORD k = 0;
  if (!::ReadFile(windows::DoDescritor(fd_), destino, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &k,
                  nullptr))
    Falha("Não foi possível ler o arquivo " + caminho_.string(), ::GetLastError());
  return k;
}

bool ApagaEntrada(const Pasta& pasta, const std::string& nome) {
  ExigeNomeSimples(nome);
  const fs::path p = pasta.caminho() / nome;
  const auto a = Atributos(p);
  if (!a) return true;
  // A folder link or junction goes, never its target; a real folder stays.
  if (Pasta_(*a) && !Reparse(*a)) return false;
  // The link itself is removed: RemoveDirectoryW handles folder links and junctions, and
  // DeleteFileW handles file links.
  if (Reparse(*a)) return ::RemoveDirectoryW(p.c_str()) || ::DeleteFileW(p.c_str());
  // Clears read-only, which would otherwise make DeleteFileW fail.
  if (*a & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesW(p.c_str(), *a & ~FILE_ATTRIBUTE_READONLY);
  return ::DeleteFileW(p.c_str());
}

void ApagaTemporarios(const Pasta& pasta) {
  WIN32_FIND_DATAW d{};
  const std::wstring padrao = (pasta.caminho() / "*").wstring();
  HANDLE busca = ::FindFirstFileW(padrao.c_str(), &d);
  if (busca == INVALID_HANDLE_VALUE) return;
  std::vector<fs::path> velhos;
  do {
    const std::string n = windows::Estreito(d.cFileName);
    const auto p = n.rfind(kSufixoTemporario);
    // Matches "." + name + kSufixoTemporario followed by exactly six characters, and skips
    // folders. Files are deleted only after the search handle is closed. Failures are ignored, so
    // a file still in use stays until a later call.
    if (n.size() > 1 && n[0] == '.' && p != std::string::npos && p + std::strlen(kSufixoTemporario) + 6 == n.size() &&
        !Pasta_(d.dwFileAttributes))
      velhos.push_back(pasta.caminho() / d.cFileName);
  } while (::FindNextFileW(busca, &d));
  ::FindClose(busca);
  for (const auto& n : velhos) ::DeleteFileW(n.c_str());
}

}  // namespace kova::platform

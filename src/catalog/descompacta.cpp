#include "catalog/descompacta.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "catalog/arquivo_archive.h"
#include "catalog/substitui_catalogo.h"
#include "config/nomes_protegidos.h"
#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/escrita_segura.h"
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
  if (AbreLeituraArchive(a.get(), arquivo.c_str(), 1 << 20) != ARCHIVE_OK) {
    FalhaArchive(a.get(), "Não foi possível abrir \"" + arquivo.string() + "\".");
  }
  return a;
}

std::string NomeDaEntrada(archive_entry* e) {
  // Where paths are UTF-16, libarchive gives a name in any code page in its wide form.
  if constexpr (std::is_same_v<fs::path::value_type, wchar_t>) {
    if (const wchar_t* w = archive_entry_pathname_w(e)) {
      const auto u8 = fs::path(w).u8string();
      return std::string(u8.begin(), u8.end());
    }
  }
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

// What an archive may bring: the catalog archive only the catalog; any other
// the files of the row it is named after (the protected-names rule).
std::string MotivoRecusa(const fs::path& pasta, const fs::path& arquivo, const fs::path& rel, bool ePasta) {
  const std::string nome = arquivo.filename().string();
  if (platform::IguaisSemCaixa(nome, kArquivoCatalogoZip)) return config::RecusaEntradaCatalogo(rel);
  return config::RecusaEntrada(pasta, rel, nome, ePasta);
}

struct Destino {
  fs::path rel;  // relative to the target folder
  bool ePasta;
};

// Where an entry goes; nothing for the folder itself. Raises the refusal of an
// entry that may not be unpacked there.
std::optional<Destino> ConfereEntrada(const fs::path& pasta, const fs::path& arquivo, archive_entry* e) {
  const std::string nome = NomeDaEntrada(e);
  const auto caminho = CaminhoRelativo(nome);
  if (!caminho) Recusa(nome, "caminho fora da pasta de destino");
  if (archive_entry_hardlink(e) || archive_entry_filetype(e) == AE_IFLNK) Recusa(nome, "links não são aceitos");
  const fs::path& rel = *caminho;
  const bool ePasta = archive_entry_filetype(e) == AE_IFDIR;
  if (rel.empty() && ePasta) return std::nullopt;  // "./": the folder itself
  if (rel.empty()) Recusa(nome, "caminho fora da pasta de destino");
  if (!ePasta && archive_entry_filetype(e) != AE_IFREG) Recusa(nome, "tipo de entrada não aceito");
  if (const std::string motivo = MotivoRecusa(pasta, arquivo, rel, ePasta); !motivo.empty()) Recusa(nome, motivo);
  return Destino{rel, ePasta};
}

// Unpacked bytes allowed for an archive of `tamanho` bytes (zip bombs stop here).
std::uint64_t LimiteDescompactado(const fs::path& arquivo) {
  std::error_code ec;
  const auto tamanho = fs::file_size(arquivo, ec);
  return (ec ? 0 : tamanho) * kRazaoMaxima + kFolgaDescompactacao;
}

// Flushes and closes finished files on a thread of its own, so that the next
// entry is unpacked while the disk takes the last one. At most kPendentes
// files wait (each holds a descriptor); a caller that gets ahead waits.
class FechamentoEmParalelo {
 public:
  static constexpr std::size_t kPendentes = 8;

  FechamentoEmParalelo() : thread_([this] { Trabalha(); }) {}
  // Files still queued are left to their owners (nothing takes its name then).
  ~FechamentoEmParalelo() {
    {
      std::lock_guard<std::mutex> l(m_);
      fim_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  FechamentoEmParalelo(const FechamentoEmParalelo&) = delete;
  FechamentoEmParalelo& operator=(const FechamentoEmParalelo&) = delete;

  // Queues `f`, which stays untouched by the caller until Espera(); raises a
  // failure of a file queued before.
  void Fecha(platform::ArquivoNovo& f) {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [&] { return fila_.size() < kPendentes || erro_; });
    LevantaErro();
    fila_.push_back(&f);
    cv_.notify_all();
  }

  // Once every queued file is on the disk and closed; raises the first failure.
  void Espera() {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [&] { return fila_.empty() || erro_; });
    LevantaErro();
  }

 private:
  void LevantaErro() {
    if (erro_) std::rethrow_exception(erro_);
  }

  void Trabalha() {
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
      cv_.wait(l, [&] { return fim_ || (!fila_.empty() && !erro_); });
      if (fim_) return;
      platform::ArquivoNovo* f = fila_.front();
      l.unlock();
      std::exception_ptr falha;
      try {
        f->Fecha();
      } catch (...) {
        falha = std::current_exception();
      }
      l.lock();
      fila_.pop_front();
      if (falha) erro_ = falha;
      cv_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<platform::ArquivoNovo*> fila_;  // the front one is being closed
  std::exception_ptr erro_;
  bool fim_ = false;
  std::thread thread_;
};

// The whole archive is written to temporary names first; only when every
// entry came out whole (and is on the disk) do they take their names.
class Extracao {
 public:
  Extracao(const fs::path& pasta, const fs::path& arquivo, EventosDescompactacao* eventos)
      : raiz_(pasta), arquivo_(arquivo), eventos_(eventos), limite_(LimiteDescompactado(arquivo)) {}

  void Entrada(archive* a, archive_entry* e) {
    const std::string nome = NomeDaEntrada(e);
    const auto destino = ConfereEntrada(raiz_.caminho(), arquivo_, e);
    if (!destino) return;
    const fs::path& rel = destino->rel;
    if (destino->ePasta) {
      Subpasta(rel, nome);
      return;
    }
    const platform::Pasta pasta = Subpasta(rel.parent_path(), nome);
    if (eventos_)
      eventos_->aoIniciarArquivo(rel.generic_string(), archive_entry_size_is_set(e) ? archive_entry_size(e) : 0);
    novos_.push_back(std::make_unique<platform::ArquivoNovo>(pasta, rel.filename().string(), platform::kModoArquivo));
    CopiaDados(a, e, nome, *novos_.back());
  }

  // Every new file takes its name; an entry named twice ends as its last copy.
  void Conclui() {
    fechamento_.Espera();
    for (auto& f : novos_) f->Conclui();
  }

 private:
  platform::Pasta Subpasta(const fs::path& rel, const std::string& nome) {
    try {
      return raiz_.Sub(rel, true);
    } catch (const errors::Erro&) {
      Recusa(nome, "o caminho passa por um link ou arquivo");
    }
  }

  void CopiaDados(archive* a, archive_entry* e, const std::string& nome, platform::ArquivoNovo& f) {
    std::int64_t posicao = 0;
    for (;;) {
      const void* bloco;
      std::size_t tamanho;
      la_int64_t offset;
      const int r = archive_read_data_block(a, &bloco, &tamanho, &offset);
      if (r == ARCHIVE_EOF) break;
      // A warning on data is a checksum that does not match: the entry is damaged.
      if (r != ARCHIVE_OK) FalhaArchive(a, "Erro ao ler o arquivo compactado.");
      total_ += tamanho;
      if (total_ > limite_)
        Recusa(nome, "o conteúdo descompactado excede o limite de " + std::to_string(limite_) + " bytes");
      f.EscreveEm(offset, bloco, tamanho);
      posicao = offset + static_cast<std::int64_t>(tamanho);
      if (eventos_) eventos_->aoProgresso(posicao);
    }
    if (archive_entry_size_is_set(e) && posicao != archive_entry_size(e) && !archive_entry_sparse_count(e))
      Recusa(nome, "dados incompletos");
    if (archive_entry_mtime_is_set(e)) f.DefineData(archive_entry_mtime(e), archive_entry_mtime_nsec(e));
    fechamento_.Fecha(f);
  }

  platform::Pasta raiz_;
  fs::path arquivo_;
  EventosDescompactacao* eventos_;
  std::uint64_t limite_;
  std::uint64_t total_ = 0;
  std::vector<std::unique_ptr<platform::ArquivoNovo>> novos_;
  FechamentoEmParalelo fechamento_;  // after novos_: stopped before the files go
};

// f(archive, entry) for every entry of `arquivo`, in order.
template <class F>
void ParaCadaEntrada(const fs::path& arquivo, F&& f) {
  Leitura a = AbreArquivo(arquivo);
  for (;;) {
    archive_entry* e;
    const int r = archive_read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF) break;
    if (r < ARCHIVE_WARN) FalhaArchive(a.get(), "Erro ao ler o arquivo compactado.");
    f(a.get(), e);
  }
}

void Extrai(const fs::path& pasta, const fs::path& arquivo, EventosDescompactacao* eventos) {
  Extracao extracao(pasta, arquivo, eventos);
  ParaCadaEntrada(arquivo, [&](archive* a, archive_entry* e) { extracao.Entrada(a, e); });
  extracao.Conclui();
}

}  // namespace

namespace {

// Library and file errors as the unpacking's own, with its prefix.
template <class F>
void ComPrefixo(F&& f) {
  platform::GaranteLocaleUtf8();
  const std::string prefixo = kErroDescompacta;
  try {
    f();
  } catch (const errors::Erro& e) {
    throw errors::Erro(prefixo + e.what());
  } catch (const fs::filesystem_error& e) {
    throw errors::Erro(prefixo + "Falha de arquivo: " + e.path1().string() + " (" + e.code().message() + ")");
  } catch (const std::exception& e) {
    throw errors::Erro(prefixo + e.what());
  }
}

}  // namespace

std::string SemPrefixoDescompacta(const std::string& erro) {
  const std::string prefixo = kErroDescompacta;
  return erro.rfind(prefixo, 0) == 0 ? erro.substr(prefixo.size()) : erro;
}

bool DescompactaArquivo(const fs::path& pasta, const fs::path& arquivo, EventosDescompactacao* eventos) {
  ComPrefixo([&] { Extrai(pasta, arquivo, eventos); });
  return true;
}

std::vector<fs::path> ArquivosDoCompactado(const fs::path& pasta, const fs::path& arquivo) {
  std::vector<fs::path> r;
  ComPrefixo([&] {
    ParaCadaEntrada(arquivo, [&](archive*, archive_entry* e) {
      if (const auto destino = ConfereEntrada(pasta, arquivo, e); destino && !destino->ePasta)
        r.push_back(destino->rel);
    });
  });
  return r;
}

std::map<std::string, std::string> LeEntradas(const fs::path& arquivo, const std::vector<std::string>& nomes,
                                              std::size_t limite) {
  std::map<std::string, std::string> lidas;
  ParaCadaEntrada(arquivo, [&](archive* a, archive_entry* e) {
    const std::string nome = NomeDaEntrada(e);
    auto pedido = std::find_if(nomes.begin(), nomes.end(),
                               [&](const std::string& n) { return platform::IguaisSemCaixa(n, nome); });
    if (pedido == nomes.end() || archive_entry_filetype(e) != AE_IFREG) return;
    std::string& dados = lidas[*pedido];
    dados.clear();
    char bloco[64 * 1024];
    for (la_ssize_t n; (n = archive_read_data(a, bloco, sizeof bloco)) != 0;) {
      if (n < 0) FalhaArchive(a, "Erro ao ler o arquivo compactado.");
      if (dados.size() + static_cast<std::size_t>(n) > limite)
        throw errors::Erro("A entrada \"" + nome + "\" de \"" + arquivo.string() + "\" é grande demais.");
      dados.append(bloco, static_cast<std::size_t>(n));
    }
  });
  return lidas;
}

}  // namespace kova::catalog

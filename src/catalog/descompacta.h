#pragma once
// Unpacking of ZIP, 7z and RAR archives into a folder (the archive component).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/ui_port.h"

namespace kova::catalog {

// What the archive component reports while it unpacks.
class EventosDescompactacao {
 public:
  virtual ~EventosDescompactacao() = default;
  // An entry is about to be extracted; `tamanho` is its size in bytes.
  virtual void aoIniciarArquivo(const std::string& nome, std::int64_t tamanho) = 0;
  // `posicao` bytes of the current entry have been extracted.
  virtual void aoProgresso(std::int64_t posicao) = 0;
};

// The window's unpacking handlers: they drive ProgressBar through the UI port.
class ProgressoDescompactacao : public EventosDescompactacao {
 public:
  static constexpr std::int64_t kMaximoBarra = 2147483647;

  explicit ProgressoDescompactacao(platform::PortaUI& ui) : ui_(ui) {}
  void aoIniciarArquivo(const std::string& nome, std::int64_t tamanho) override;
  void aoProgresso(std::int64_t posicao) override;
  // Parts complete := 0, then pumps messages.
  void Zera();

  // Parts complete for position `p` of an entry of size `s` on a bar of `total` parts.
  static std::int64_t Posicao(std::int64_t total, std::int64_t s, std::int64_t p);

 private:
  platform::PortaUI& ui_;
  std::int64_t total_ = 0;
  std::int64_t tamanho_ = 0;  // the entry's size, kept with the bar
};

inline constexpr const char* kErroDescompacta = "Ocorreram problemas!!!\rErro: ";
// The reason alone: the prefix says nothing in a message about one file.
std::string SemPrefixoDescompacta(const std::string& erro);

// Unpacked bytes allowed: the archive's size times kRazaoMaxima plus kFolgaDescompactacao.
inline constexpr std::uint64_t kRazaoMaxima = 100;
inline constexpr std::uint64_t kFolgaDescompactacao = 16ull << 20;

// Extracts every entry of `arquivo` into `pasta`, overwriting. Names stored in
// CP850 without the UTF-8 flag are converted. Entries that would land outside
// `pasta` (absolute names, "..", links) or that the protected-names rule refuses
// for the row the archive is named after are refused; "versao.zip" yields only
// the catalog. Memory stays bounded: each entry is streamed to a temporary name
// (platform::ArquivoNovo). Only when every entry came out whole (checksums right,
// nothing cut, within the unpacked bound) do they take their names: a failed
// archive installs nothing.
// Throws errors::Erro(kErroDescompacta + reason) on failure.
bool DescompactaArquivo(const std::filesystem::path& pasta, const std::filesystem::path& arquivo,
                        EventosDescompactacao* eventos = nullptr);

}  // namespace kova::catalog

namespace kova::catalog {

// The files `arquivo` would unpack into `pasta`, as paths relative to it, in
// archive order, without writing anything. An entry that unpacking would
// refuse raises the same error: errors::Erro(kErroDescompacta + reason).
std::vector<std::filesystem::path> ArquivosDoCompactado(const std::filesystem::path& pasta,
                                                        const std::filesystem::path& arquivo);

// The entries of `arquivo` named in `nomes` (compared without regard to case),
// read into memory, by the name asked for; absent entries are missing from the
// result. An entry larger than `limite` bytes or a broken archive raises errors::Erro.
std::map<std::string, std::string> LeEntradas(const std::filesystem::path& arquivo,
                                              const std::vector<std::string>& nomes, std::size_t limite);

}  // namespace kova::catalog

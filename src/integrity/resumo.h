#pragma once
// SHA-256 of what is installed: streamed while a transfer writes, or of a
// whole file or text. Digests travel as 64 lower-case hex digits.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kova::integrity {

class ResumoSha256 {
 public:
  ResumoSha256();
  ~ResumoSha256();
  ResumoSha256(ResumoSha256&&) noexcept;
  ResumoSha256& operator=(ResumoSha256&&) noexcept;

  void Atualiza(const void* dados, std::size_t n);
  void Atualiza(std::string_view s) { Atualiza(s.data(), s.size()); }
  // The bytes of a file; raises errors::Erro when it cannot be read.
  void AtualizaArquivo(const std::filesystem::path& arquivo);
  // The digest of everything given; the object starts over afterwards.
  std::string FinalHex();

 private:
  struct Contexto;
  std::unique_ptr<Contexto> c_;
};

std::string Sha256Hex(std::string_view dados);
// Raises errors::Erro when the file cannot be read.
std::string Sha256Arquivo(const std::filesystem::path& arquivo);
// 64 lower-case hex digits.
bool ResumoValido(std::string_view hex);

}  // namespace kova::integrity

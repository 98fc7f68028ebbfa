#pragma once
// SHA-256 of what is installed: streamed while a transfer writes, or of a
// whole file or text. Digests travel as 64 lower-case hex digits.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

// The same on a thread of its own, so that a transfer never waits for the
// hash: Atualiza copies the bytes into blocks handed to the thread through a
// bounded queue (at most kBlocos blocks of kTamanhoBloco bytes; a caller that
// gets ahead waits for a free block).
class ResumoEmParalelo {
 public:
  static constexpr std::size_t kTamanhoBloco = 1u << 20;
  static constexpr std::size_t kBlocos = 8;

  ResumoEmParalelo();
  ~ResumoEmParalelo();
  ResumoEmParalelo(const ResumoEmParalelo&) = delete;
  ResumoEmParalelo& operator=(const ResumoEmParalelo&) = delete;

  void Atualiza(const void* dados, std::size_t n);
  // The bytes of a file; raises errors::Erro when it cannot be read.
  void AtualizaArquivo(const std::filesystem::path& arquivo);
  // The digest of everything given, once the thread has hashed it all; the
  // object starts over afterwards.
  std::string FinalHex();

 private:
  void Entrega();  // hands the block being filled to the thread
  void Trabalha();

  ResumoSha256 resumo_;  // touched by the thread only while blocks are queued
  std::vector<char> enchendo_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::vector<char>> fila_;  // full blocks, in order
  std::vector<std::vector<char>> livres_;
  std::size_t emUso_ = 0;  // blocks queued or being hashed
  bool fim_ = false;
  std::thread thread_;
};

std::string Sha256Hex(std::string_view dados);
// Raises errors::Erro when the file cannot be read.
std::string Sha256Arquivo(const std::filesystem::path& arquivo);
// 64 lower-case hex digits.
bool ResumoValido(std::string_view hex);

}  // namespace kova::integrity

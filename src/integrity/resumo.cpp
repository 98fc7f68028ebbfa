/*
 * Computes SHA-256 digests as 64 lower-case hex digits, directly through ResumoSha256 or through
 * ResumoEmParalelo. ResumoEmParalelo copies bytes into 1 MiB blocks, and Entrega queues each full
 * block under the mutex. Trabalha hashes it outside the lock and returns the emptied vector for
 * reuse. FinalHex flushes the partial block and waits until no block remains in use.
 */
#include "integrity/resumo.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "errors/erro.h"
#include "platform/sha256.h"

namespace kova::integrity {

struct ResumoSha256::Contexto {
  platform::Sha256 sha;
};

ResumoSha256::ResumoSha256() : c_(std::make_unique<Contexto>()) {}
ResumoSha256::~ResumoSha256() = default;
ResumoSha256::ResumoSha256(ResumoSha256&&) noexcept = default;
ResumoSha256& ResumoSha256::operator=(ResumoSha256&&) noexcept = default;

void ResumoSha256::Atualiza(const void* dados, std::size_t n) { c_->sha.Atualiza(dados, n); }

std::string ResumoSha256::FinalHex() {
  static const char* hex = "0123456789abcdef";
  std::string r;
  // Each byte becomes two digits, high nibble first: 0xA7 gives "a7".
  for (const std::uint8_t b : c_->sha.Final()) {
    r += hex[b >> 4];
    r += hex[b & 0xF];
  }
  return r;
}

std::string Sha256Hex(std::string_view dados) {
  ResumoSha256 r;
  r.Atualiza(dados);
  return r.FinalHex();
}

namespace {

// The bytes of `arquivo` into `r`, in blocks.
template <typename Resumo>
void AtualizaComArquivo(Resumo& r, const std::filesystem::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  if (!f) throw errors::Erro("Não foi possível ler o arquivo " + arquivo.string());
  std::vector<char> bloco(1 << 20);
  // A short final read sets eof and ends the loop, but gcount still holds the bytes read, so they
  // are hashed; bad() then tells a read failure from end of file.
  while (f) {
    f.read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
    r.Atualiza(bloco.data(), static_cast<std::size_t>(f.gcount()));
  }
  if (f.bad()) throw errors::Erro("Não foi possível ler o arquivo " + arquivo.string());
}

}  // namespace

void ResumoSha256::AtualizaArquivo(const std::filesystem::path& arquivo) { AtualizaComArquivo(*this, arquivo); }

ResumoEmParalelo::ResumoEmParalelo() : thread_([this] { Trabalha(); }) { enchendo_.reserve(kTamanhoBloco); }

ResumoEmParalelo::~ResumoEmParalelo() {
  {
    std::lock_guard<std::mutex> l(m_);
    // Trabalha exits only once the queue is empty, so blocks already queued are still hashed
    // before join returns.
    fim_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void ResumoEmParalelo::Atualiza(const void* dados, std::size_t n) {
  const char* p = static_cast<const char*>(dados);
  while (n > 0) {
    const std::size_t parte = std::min(n, kTamanhoBloco - enchendo_.size());
    enchendo_.insert(enchendo_.end(), p, p + parte);
    p += parte;
    n -= parte;
    if (enchendo_.size() == kTamanhoBloco) Entrega();
  }
}

void ResumoEmParalelo::AtualizaArquivo(const std::filesystem::path& arquivo) { AtualizaComArquivo(*this, arquivo); }

void ResumoEmParalelo::Entrega() {
  std::unique_lock<std::mutex> l(m_);
  // Blocks the caller while kBlocos blocks are queued or being hashed, which bounds the memory in
  // flight.
  cv_.wait(l, [this] { return emUso_ < kBlocos; });
  ++emUso_;
  fila_.push_back(std::move(enchendo_));
  if (livres_.empty()) {
    enchendo_ = {};
    enchendo_.reserve(kTamanhoBloco);
  } else {
    enchendo_ = std::move(livres_.back());
    livres_.pop_back();
  }
  l.unlock();
  cv_.notify_all();
}

void ResumoEmParalelo::Trabalha() {
  std::unique_lock<std::mutex> l(m_);
  while (true) {
    cv_.wait(l, [this] { return fim_ || !fila_.empty(); });
    if (fila_.empty()) return;  // only at the end
    std::vector<char> bloco = std::move(fila_.front());
    fila_.pop_front();
    // Hashing runs unlocked so the caller can keep filling and queuing; resumo_ is touched here
    // only while emUso_ is nonzero.
    l.unlock();
    resumo_.Atualiza(bloco.data(), bloco.size());
    bloco.clear();
    l.lock();
    // The cleared vector keeps its capacity, so Entrega can reuse it without allocating again.
    livres_.push_back(std::move(bloco));
    --emUso_;
    cv_.notify_all();
  }
}

std::string ResumoEmParalelo::FinalHex() {
  if (!enchendo_.empty()) Entrega();
  std::unique_lock<std::mutex> l(m_);
  // Once emUso_ is zero the thread holds no block, so resumo_ is read here without sharing it.
  cv_.wait(l, [this] { return emUso_ == 0; });
  return resumo_.FinalHex();
}

std::string Sha256Arquivo(const std::filesystem::path& arquivo) {
  ResumoSha256 r;
  r.AtualizaArquivo(arquivo);
  return r.FinalHex();
}

bool ResumoValido(std::string_view hex) {
  return hex.size() == 64 &&
         std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace kova::integrity

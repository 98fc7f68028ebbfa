/*
 * Computes SHA-256 through Windows CNG (bcrypt). A single algorithm provider, opened on first use,
 * serves every hash in the process. Each Sha256 owns one hash object in Estado: Atualiza feeds it
 * data and Final reads the digest, then starts a fresh hash so the object can be reused.
 */
#include "platform/sha256.h"

#include "errors/erro.h"
#include "platform/windows/sistema.h"

namespace kova::platform {

namespace {

// The algorithm provider is opened once for the process (and reused by every hash).
BCRYPT_ALG_HANDLE Algoritmo() {
  // A function-local static is initialised once and safely across threads; a failed open stores
  // null, and every Inicia then throws.
  static const BCRYPT_ALG_HANDLE a = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    return BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ? h : nullptr;
  }();
  return a;
}

}  // namespace

struct Sha256::Estado {
  BCRYPT_HASH_HANDLE h = nullptr;
  ~Estado() {
    if (h) ::BCryptDestroyHash(h);
  }
  // Destroys any previous hash before creating a new one, so calling it after Final does not leak
  // the old object.
  void Inicia() {
    if (h) ::BCryptDestroyHash(h);
    h = nullptr;
    if (!Algoritmo() || !BCRYPT_SUCCESS(::BCryptCreateHash(Algoritmo(), &h, nullptr, 0, nullptr, 0, 0)))
      throw errors::Erro("Não foi possível iniciar o cálculo do resumo SHA-256");
  }
};

Sha256::Sha256() : e_(std::make_unique<Estado>()) { e_->Inicia(); }
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Atualiza(const void* dados, std::size_t n) {
  // BCryptHashData takes a non-const pointer, but the data is only read.
  auto* p = static_cast<unsigned char*>(const_cast<void*>(dados));
  while (n > 0) {
    // Chunks of at most 1 GiB keep the ULONG length exact: 3 GiB is hashed in three calls.
    const ULONG bloco = static_cast<ULONG>(std::min<std::size_t>(n, 1u << 30));
    ::BCryptHashData(e_->h, p, bloco, 0);
    p += bloco;
    n -= bloco;
  }
}

Sha256::Resumo Sha256::Final() {
  Resumo r{};
  ::BCryptFinishHash(e_->h, r.data(), static_cast<ULONG>(r.size()), 0);
  // Starting a new hash right away makes the next Atualiza begin a new digest rather than use a
  // finished object.
  e_->Inicia();
  return r;
}

}  // namespace kova::platform

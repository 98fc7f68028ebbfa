/*
 * Computes SHA-256 incrementally through an OpenSSL digest context held in Estado. The constructor
 * starts it and Atualiza feeds bytes. Final writes the digest, then restarts the context so the
 * same object can hash again.
 */
#include "platform/sha256.h"

#include <openssl/evp.h>

#include "errors/erro.h"

namespace kova::platform {

struct Sha256::Estado {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~Estado() { EVP_MD_CTX_free(ctx); }
  void Inicia() {
    if (!ctx || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1)
      throw errors::Erro("Não foi possível iniciar o cálculo do resumo SHA-256");
  }
};

Sha256::Sha256() : e_(std::make_unique<Estado>()) { e_->Inicia(); }
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Atualiza(const void* dados, std::size_t n) { EVP_DigestUpdate(e_->ctx, dados, n); }

Sha256::Resumo Sha256::Final() {
  Resumo r{};
  unsigned int n = 0;
  EVP_DigestFinal_ex(e_->ctx, r.data(), &n);
  e_->Inicia();
  return r;
}

}  // namespace kova::platform

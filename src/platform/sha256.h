#pragma once
// SHA-256 from the system's cryptography: libcrypto on Linux (the processor's
// SHA instructions where present), CNG (BCrypt) on Windows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kova::platform {

class Sha256 {
 public:
  using Resumo = std::array<std::uint8_t, 32>;
  // Raises errors::Erro when the system cannot hash.
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;

  void Atualiza(const void* dados, std::size_t n);
  // The digest of everything given; the object starts over afterwards.
  Resumo Final();

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};

}  // namespace kova::platform

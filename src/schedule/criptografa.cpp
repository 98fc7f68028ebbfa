/*
 * Ciphers text by converting it to UTF-16, reversing it and XOR-ing each unit with a mask that
 * depends on its position and the key. Deciphering undoes these steps in the opposite order. The
 * object caches the plain text, the ciphered units and their hexadecimal form. Each setter
 * recomputes the other two from the one given.
 */
#include "schedule/criptografa.h"

#include <algorithm>

#include "errors/erro.h"
#include "platform/codificacao.h"

namespace kova::schedule {

namespace {

constexpr const char* kDigitos = "0123456789ABCDEF";

std::string ParaHex(const std::u16string& bin) {
  std::string hex;
  hex.reserve(bin.size() * 2);
  for (char16_t c : bin) {
    // Only the low 8 bits of each unit are written, as two digits: unit 0x4B gives "4B".
    hex += kDigitos[(c >> 4) & 0xF];
    hex += kDigitos[c & 0xF];
  }
  return hex;
}

// A character that is not a hexadecimal digit counts as 0.
unsigned Digito(char c) {
  // Lowercase digits are accepted: "4b" reads as 4*16+11 = 75.
  if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
  const char* p = c ? std::char_traits<char>::find(kDigitos, 16, c) : nullptr;
  return p ? static_cast<unsigned>(p - kDigitos) : 0;
}

// Pairs of digits; a final odd digit is ignored.
std::u16string DeHex(const std::string& hex) {
  std::u16string bin;
  // "4B7" yields one unit, 0x4B.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bin += static_cast<char16_t>(Digito(hex[i]) * 16 + Digito(hex[i + 1]));
  return bin;
}

}  // namespace

TEvCriptografa::TEvCriptografa(std::string key) { setKey(key); }

void TEvCriptografa::setKey(const std::string& key) {
  if (key.empty()) throw errors::Erro("A chave de criptografia não pode ser vazia.");
  // Setting the same key again keeps the cached values.
  if (key == key_) return;
  key_ = key;
  chave16_ = platform::Utf8ParaUtf16(key);
  text_.clear();
  bin_.clear();
  hex_.clear();
}

// Position n (from 1) uses key character (n mod k) + 1; only the low 8 bits change.
void TEvCriptografa::Xor(std::u16string& s) const {
  const std::size_t k = chave16_.size();
  for (std::size_t n = 1; n <= s.size(); ++n) {
    // With a 3-unit key, position 1 uses key unit 1 and position 3 wraps to unit 0. Adding n
    // changes the mask between positions that share a key unit. XOR with the same mask restores
    // the unit.
    auto mascara = static_cast<char16_t>((chave16_[n % k] + n) & 0xFF);
    s[n - 1] = static_cast<char16_t>(s[n - 1] ^ mascara);
  }
}

std::u16string TEvCriptografa::Cifra(const std::string& texto) const {
  std::u16string s = platform::Utf8ParaUtf16(texto);
  std::reverse(s.begin(), s.end());
  Xor(s);
  return s;
}

std::string TEvCriptografa::Decifra(std::u16string bin) const {
  Xor(bin);
  // The mask depends on position, so here the reverse must follow the XOR, mirroring Cifra's
  // reverse-then-XOR.
  std::reverse(bin.begin(), bin.end());
  return platform::Utf16ParaUtf8(bin);
}

void TEvCriptografa::setText(const std::string& texto) {
  // An unchanged value returns early, leaving the other two as they were.
  if (texto == text_) return;
  text_ = texto;
  bin_ = Cifra(text_);
  hex_ = ParaHex(bin_);
}

void TEvCriptografa::setCriptoBin(const std::u16string& bin) {
  if (bin == bin_) return;
  bin_ = bin;
  text_ = Decifra(bin);
  hex_ = ParaHex(Cifra(text_));
}

void TEvCriptografa::setCriptoHex(const std::string& hex) {
  if (hex == hex_) return;
  hex_ = hex;
  text_ = Decifra(DeHex(hex));
  bin_ = Cifra(text_);
}

std::string TEvCriptografa::TextoParaCriptoHex(const std::string& texto) const { return ParaHex(Cifra(texto)); }

std::string TEvCriptografa::CriptoHexParaTexto(const std::string& hex) const { return Decifra(DeHex(hex)); }

}  // namespace kova::schedule

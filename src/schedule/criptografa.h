#pragma once
// TEvCriptografa: the suite's reversible text cipher with a short key. Stored
// network credentials (key `crip`) and the window-message handshakes (key
// `CripAutentica`) use it; the other programs of the suite decipher the same way.
#include <string>

namespace kova::schedule {

class TEvCriptografa {
 public:
  // Raises errors::Erro for an empty key (the cipher needs at least one character).
  explicit TEvCriptografa(std::string key);

  const std::string& Key() const { return key_; }
  const std::string& Text() const { return text_; }
  const std::u16string& CriptoBin() const { return bin_; }
  const std::string& CriptoHex() const { return hex_; }

  // A different key clears Text, CriptoBin and CriptoHex.
  void setKey(const std::string& key);
  // Each setter keeps the value set and recomputes the other two.
  void setText(const std::string& texto);
  void setCriptoBin(const std::u16string& bin);
  void setCriptoHex(const std::string& hex);

  // Direct conversions that leave the properties alone.
  std::string TextoParaCriptoHex(const std::string& texto) const;
  std::string CriptoHexParaTexto(const std::string& hex) const;

 private:
  std::u16string Cifra(const std::string& texto) const;
  std::string Decifra(std::u16string bin) const;
  void Xor(std::u16string& s) const;

  std::string key_;
  std::u16string chave16_;
  std::string text_;
  std::u16string bin_;
  std::string hex_;
};

}  // namespace kova::schedule

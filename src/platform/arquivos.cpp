/*
 * Small path and string helpers: case-insensitive lookup, error-free file queries, ASCII case
 * mapping, trimming and shell quoting.
 */
#include "platform/arquivos.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace kova::platform {

namespace fs = std::filesystem;

fs::path CaminhoSemCaixa(const fs::path& pasta, const std::string& nome) {
  // When no entry matches, the path is returned as given, so callers can create it.
  return ProcuraSemCaixa(pasta, nome).value_or(pasta / nome);
}

bool ArquivoExiste(const fs::path& p) {
  std::error_code ec;
  // Any error, including a missing file, yields false instead of throwing; links are followed.
  return fs::is_regular_file(p, ec);
}

std::optional<std::uintmax_t> TamanhoArquivo(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  if (ec) return std::nullopt;
  return n;
}

std::string Minusculas(std::string s) {
  // Only A-Z and a-z change; bytes from 0x80 up, such as UTF-8 sequences, pass through untouched.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  return s;
}

std::string Maiusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
  return s;
}

// As the suite's Trim: every control character and blank at both ends.
std::string Trim(const std::string& s) {
  // Covers 0x00 to 0x20; the unsigned cast keeps bytes from 0x80 up from counting as blanks.
  auto branco = [](unsigned char c) { return c <= ' '; };
  std::size_t i = 0, f = s.size();
  while (i < f && branco(static_cast<unsigned char>(s[i]))) ++i;
  while (f > i && branco(static_cast<unsigned char>(s[f - 1]))) --f;
  return s.substr(i, f - i);
}

bool IguaisSemCaixa(const std::string& a, const std::string& b) { return Minusculas(a) == Minusculas(b); }

std::string AspasShell(const std::string& s) {
  std::string r = "'";
  // Each quote closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

}  // namespace kova::platform

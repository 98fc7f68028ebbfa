/*
 * Converts text between Windows-1252, UTF-8 and UTF-16. A table maps 0x80-0x9F to code points, and
 * the other single bytes equal their code point. One strict UTF-8 decoder underlies validation,
 * conversion to Windows-1252 and conversion to UTF-16. Its failures are handled by each caller:
 * kept as raw bytes or units, or reported as invalid.
 */
#include "platform/codificacao.h"

#include <array>
#include <cstdint>

namespace kova::platform {

namespace {

// 0x80-0x9F of Windows-1252; 0 marks the five undefined bytes (kept as C1 controls).
constexpr std::array<char32_t, 32> kAlto = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t CodigoDoByte(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) {
    char32_t c = kAlto[b - 0x80];
    // An undefined slot keeps the byte's own value, so 0x81 becomes U+0081.
    return c ? c : b;
  }
  return b;
}

// Picks 1 to 4 bytes by range; U+20AC gives E2 82 AC.
void AnexaUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when invalid.
std::size_t DecodificaUtf8(std::string_view s, std::size_t i, char32_t& c) {
  auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t n;
  char32_t min;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    n = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input is invalid.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below min 0x80), values past U+10FFFF and
  // surrogates.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

int ByteDoCodigo(char32_t c) {
  // 0x80-0x9F are not in this range; they are looked up in the table, where they match only the
  // undefined slots.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (std::size_t k = 0; k < kAlto.size(); ++k) {
    // U+0081 gives 0x81, but U+0080 gives -1, since slot 0 holds U+20AC.
    if (kAlto[k] == c || (kAlto[k] == 0 && c == 0x80 + k)) return static_cast<int>(0x80 + k);
  }
  return -1;
}

}  // namespace

std::string Win1252ParaUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size() + in.size() / 8);
  for (unsigned char b : in) AnexaUtf8(out, CodigoDoByte(b));
  return out;
}

std::string Utf8ParaWin1252(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    char32_t c;
    std::size_t n = DecodificaUtf8(in, i, c);
    if (n == 0) {  // stray byte: keep it as the Windows-1252 byte it probably is
      out += in[i];
      ++i;
      continue;
    }
    int b = ByteDoCodigo(c);
    // Any code point outside Windows-1252, such as U+4E2D, is written as '?'.
    out += b < 0 ? '?' : static_cast<char>(b);
    i += n;
  }
  return out;
}

bool Utf8Valido(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    char32_t c;
    std::size_t n = DecodificaUtf8(s, i, c);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Pure ASCII is valid UTF-8 and is returned unchanged.
std::string ParaUtf8(std::string_view texto) { return Utf8Valido(texto) ? std::string(texto) : Win1252ParaUtf8(texto); }

std::u16string Utf8ParaUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    char32_t c;
    std::size_t n = DecodificaUtf8(in, i, c);
    // Advances one byte past an invalid byte so decoding resumes at the next one.
    if (n == 0) c = static_cast<unsigned char>(in[i]), n = 1;
    // Splits into a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving D83D and DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += n;
  }
  return out;
}

std::string Utf16ParaUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    bool alto = c >= 0xD800 && c <= 0xDBFF, baixo = c >= 0xDC00 && c <= 0xDFFF;
    if (alto && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      // The pre-increment consumes the low unit, so the loop's ++i moves past the pair.
      c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
    } else if (alto || baixo) {
      // A high unit not followed by a low one, or a low unit on its own, cannot be decoded.
      c = 0xFFFD;
    }
    AnexaUtf8(out, c);
  }
  return out;
}

}  // namespace kova::platform

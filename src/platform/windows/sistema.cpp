/*
 * Gives the Windows ports UTF-8 and UTF-16 conversion, system error texts, the process account's
 * SID, file-name checks, handle-to-descriptor wrapping and FILETIME arithmetic. It also replaces
 * the standard library's codecvt<wchar_t, char> so that std::filesystem paths convert as UTF-8 and
 * UTF-16. Decodifica and Unidades are shared by do_in and do_length, so both agree on where
 * characters start and end and on what is invalid. Each converter stops at the first invalid or
 * cut-off character and reports its position through proximo and escrito.
 */
#include "platform/windows/sistema.h"

#include <locale>
#include <vector>

#include "errors/erro.h"

namespace kova::platform::windows {

std::wstring Largo(std::string_view utf8) {
  // The empty case returns at once, since the conversion call refuses a length of zero.
  if (utf8.empty()) return {};
  // The first call only measures, the second fills a string of exactly that length.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring r(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), r.data(), n);
  return r;
}

std::string Estreito(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string r(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), r.data(), n, nullptr, nullptr);
  return r;
}

std::string TextoErro(DWORD erro) {
  wchar_t* texto = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, erro, 0, reinterpret_cast<wchar_t*>(&texto), 0, nullptr);
  // n excludes the terminator; a failed lookup leaves the text empty.
  std::wstring w = n && texto ? std::wstring(texto, n) : L"";
  if (texto) ::LocalFree(texto);
  while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ' || w.back() == L'.')) w.pop_back();
  // A code with no system text comes out as, for example, "erro 1234".
  return w.empty() ? "erro " + std::to_string(erro) : Estreito(w);
}

std::wstring ContaDoProcesso() {
  HANDLE t = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &t))
    throw errors::Erro("Conta do processo: " + TextoErro(::GetLastError()));
  Handle token(t);
  DWORD n = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &n);
  std::vector<unsigned char> buf(n);
  wchar_t* sid = nullptr;
  if (!::GetTokenInformation(token.get(), TokenUser, buf.data(), n, &n) ||
      !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &sid))
    throw errors::Erro("Conta do processo: " + TextoErro(::GetLastError()));
  // The SID text is copied before the system's buffer is freed.
  std::wstring r(sid);
  ::LocalFree(sid);
  return r;
}

bool NomeAceito(std::string_view nome) {
  if (nome.empty() || nome == "." || nome == "..") return false;
  for (unsigned char c : nome)
    if (c < 32 || std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos) return false;
  if (nome.back() == '.' || nome.back() == ' ') return false;
  // The base is the part before the first dot, so "con.txt" is checked as "CON" and "nul .txt"
  // trims to "NUL".
  std::string base(nome.substr(0, nome.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  // Only ASCII letters are upper-cased, so bytes of UTF-8 characters pass through unchanged.
  for (auto& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  static const char* const kDispositivos[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* d : kDispositivos)
    if (base == d) return false;
  // Four-character names COM0 to COM9 and LPT0 to LPT9 are devices: "com1.log" is refused, "com10"
  // is allowed.
  return !(base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' &&
           base[3] <= '9');
}

int ParaDescritor(HANDLE h, int flags) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY);
  // When wrapping fails the handle is closed here, so the caller never owns it after this call.
  if (fd < 0) ::CloseHandle(h);
  return fd;
}

HANDLE DoDescritor(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

namespace {
// The number of 100 ns intervals between the FILETIME epoch and the Unix epoch.
constexpr std::int64_t kEpoca = 116444736000000000LL;  // 1601-01-01 to 1970-01-01 in 100 ns
}

std::int64_t SegundosDe(const FILETIME& t, int* milissegundos) {
  const std::int64_t v =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) - kEpoca;
  // The remainder within the second is in 100 ns units: v = 12,345,678,901 gives 1234 s and
  // 5,678,901 / 10,000 = 567 ms.
  if (milissegundos) *milissegundos = static_cast<int>((v % 10000000) / 10000);
  return v / 10000000;
}

FILETIME FileTimeDe(std::int64_t segundos, long nanos) {
  // One second and 500 ns give 10,000,000 + 5 intervals, before the epoch offset is added.
  const std::uint64_t v = static_cast<std::uint64_t>(segundos * 10000000 + nanos / 100 + kEpoca);
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFF), static_cast<DWORD>(v >> 32)};
}

}  // namespace kova::platform::windows

// Narrow text is UTF-8 throughout this program, paths included. MinGW's
// standard library makes a path from a narrow string (and a narrow string from
// a path) through codecvt<wchar_t, char>, which follows msvcrt's C locale: byte
// by byte, and msvcrt cannot be set to UTF-8. These definitions take the place
// of the library's five (the linker meets them first: this file is in every
// program that uses a Windows port) and convert UTF-8 <-> UTF-16, refusing
// malformed input as the library's own conversions do.
namespace {

// One UTF-8 sequence at `de`: its length, 0 when `fim` cuts it, -1 when invalid.
int Decodifica(const char* de, const char* fim, char32_t& c) {
  const auto b = static_cast<unsigned char>(*de);
  // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is 4;
  // a continuation byte or 0xF8 and above is invalid.
  const int n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0) return -1;
  static constexpr unsigned char kBitsIniciais[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  c = b & kBitsIniciais[n];
  // The check for a cut-off sequence comes after the lead byte is validated, so a bad lead byte is
  // an error even at the end of the input.
  if (fim - de < n) return 0;
  for (int i = 1; i < n; ++i) {
    const auto x = static_cast<unsigned char>(de[i]);
    if ((x & 0xC0) != 0x80) return -1;
    c = (c << 6) | (x & 0x3F);
  }
  static constexpr char32_t kMinimo[] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms are rejected (C0 80 decodes to 0, below 0x80), as are surrogate code points and
  // anything above 0x10FFFF.
  if (c < kMinimo[n] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return -1;
  return n;
}

// The number of UTF-16 units the code point needs: two, a surrogate pair, from 0x10000 on.
int Unidades(char32_t c) { return c >= 0x10000 ? 2 : 1; }

}  // namespace

namespace std {

codecvt_base::result codecvt<wchar_t, char, mbstate_t>::do_out(state_type&, const intern_type* de,
                                                               const intern_type* fim, const intern_type*& proximo,
                                                               extern_type* para, extern_type* limite,
                                                               extern_type*& escrito) const {
  result r = ok;
  for (; de < fim; ++de) {
    // The cast through char16_t reads each unit as 16-bit and unsigned.
    char32_t c = static_cast<char16_t>(*de);
    // A low surrogate with no high surrogate before it is invalid.
    if (c >= 0xDC00 && c <= 0xDFFF) {
      r = error;
      break;
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A high surrogate at the very end gives partial, so the caller can supply the rest and
      // retry from it.
      if (de + 1 == fim) {
        r = partial;
        break;
      }
      const char32_t baixo = static_cast<char16_t>(de[1]);
      if (baixo < 0xDC00 || baixo > 0xDFFF) {
        r = error;
        break;
      }
      // D83D followed by DE00 combines to 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (baixo - 0xDC00);
    }
    // The lead byte carries the length's mark; each following one six bits.
    static constexpr unsigned char kMarca[] = {0, 0, 0xC0, 0xE0, 0xF0};
    const int n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    char bytes[4];
    // 0xE9 needs two bytes: C0 | (0xE9 >> 6) gives C3, and the loop below writes 80 | 0x29, giving
    // A9.
    bytes[0] = static_cast<char>(n == 1 ? c : kMarca[n] | (c >> (6 * (n - 1))));
    for (int i = 1; i < n; ++i) bytes[i] = static_cast<char>(0x80 | ((c >> (6 * (n - 1 - i))) & 0x3F));
    // The whole character is encoded before checking for room, so a full output buffer never
    // receives half a character.
    if (limite - para < n) {
      r = partial;
      break;
    }
    for (int i = 0; i < n; ++i) *para++ = bytes[i];
    // Skips the low surrogate already used in the pair.
    if (c >= 0x10000) ++de;
  }
  proximo = de;
  escrito = para;
  return r;
}

codecvt_base::result codecvt<wchar_t, char, mbstate_t>::do_in(state_type&, const extern_type* de,
                                                              const extern_type* fim, const extern_type*& proximo,
                                                              intern_type* para, intern_type* limite,
                                                              intern_type*& escrito) const {
  result r = ok;
  while (de < fim) {
    char32_t c = 0;
    const int n = Decodifica(de, fim, c);
    if (n <= 0) {
      // Zero means a cut-off sequence and gives partial; a negative result gives error.
      r = n == 0 ? partial : error;
      break;
    }
    // Checks room for both units of a pair before writing either.
    if (limite - para < Unidades(c)) {
      r = partial;
      break;
    }
    if (c >= 0x10000) {
      *para++ = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      *para++ = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      *para++ = static_cast<wchar_t>(c);
    }
    de += n;
  }
  proximo = de;
  escrito = para;
  return r;
}

// Zero marks a variable-width encoding.
int codecvt<wchar_t, char, mbstate_t>::do_encoding() const noexcept { return 0; }

// One UTF-16 unit needs at most 4 UTF-8 bytes.
int codecvt<wchar_t, char, mbstate_t>::do_max_length() const noexcept { return 4; }

int codecvt<wchar_t, char, mbstate_t>::do_length(state_type&, const extern_type* de, const extern_type* fim,
                                                 size_t maximo) const {
  const extern_type* const inicio = de;
  for (size_t feitos = 0; de < fim;) {
    char32_t c = 0;
    const int n = Decodifica(de, fim, c);
    // Stops before a character whose units would exceed maximo, so the result is the number of
    // bytes that fit whole.
    if (n <= 0 || feitos + Unidades(c) > maximo) break;
    feitos += Unidades(c);
    de += n;
  }
  return static_cast<int>(de - inicio);
}

}  // namespace std

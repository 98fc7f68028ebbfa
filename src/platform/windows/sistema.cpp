#include "platform/windows/sistema.h"

#include <vector>

#include "errors/erro.h"

namespace kova::platform::windows {

std::wstring Largo(std::string_view utf8) {
  if (utf8.empty()) return {};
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
  std::wstring w = n && texto ? std::wstring(texto, n) : L"";
  if (texto) ::LocalFree(texto);
  while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ' || w.back() == L'.')) w.pop_back();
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
  std::wstring r(sid);
  ::LocalFree(sid);
  return r;
}

bool NomeAceito(std::string_view nome) {
  if (nome.empty() || nome == "." || nome == "..") return false;
  for (unsigned char c : nome)
    if (c < 32 || std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos) return false;
  if (nome.back() == '.' || nome.back() == ' ') return false;
  std::string base(nome.substr(0, nome.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (auto& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  static const char* const kDispositivos[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* d : kDispositivos)
    if (base == d) return false;
  return !(base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' &&
           base[3] <= '9');
}

int ParaDescritor(HANDLE h, int flags) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY);
  if (fd < 0) ::CloseHandle(h);
  return fd;
}

HANDLE DoDescritor(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

namespace {
constexpr std::int64_t kEpoca = 116444736000000000LL;  // 1601-01-01 to 1970-01-01 in 100 ns
}

std::int64_t SegundosDe(const FILETIME& t, int* milissegundos) {
  const std::int64_t v =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) - kEpoca;
  if (milissegundos) *milissegundos = static_cast<int>((v % 10000000) / 10000);
  return v / 10000000;
}

FILETIME FileTimeDe(std::int64_t segundos, long nanos) {
  const std::uint64_t v = static_cast<std::uint64_t>(segundos * 10000000 + nanos / 100 + kEpoca);
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFF), static_cast<DWORD>(v >> 32)};
}

}  // namespace kova::platform::windows

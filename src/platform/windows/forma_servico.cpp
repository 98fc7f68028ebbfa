/*
 * Builds the command line for a script and converts text between UTF-8 and the console's OEM code
 * page, going through UTF-16 in both directions. CaminhoCurto asks for the short form of a path,
 * and ComandoScript uses it for the script's folder when it gets one.
 */
#include "platform/forma_servico.h"

#include "platform/windows/sistema.h"

namespace kova::platform {

using windows::Largo;

std::string CaminhoCurto(const std::filesystem::path& caminho) {
  const std::wstring longo = Largo(caminho.string());
  wchar_t curto[MAX_PATH + 1];
  const DWORD n = ::GetShortPathNameW(longo.c_str(), curto, MAX_PATH + 1);
  // Returns an empty string on failure or when the result would not fit. ComandoScript then falls
  // back to the full script path.
  if (n == 0 || n > MAX_PATH) return "";
  return windows::Estreito(std::wstring_view(curto, n));
}

std::vector<std::string> ComandoScript(const std::filesystem::path& script) {
  const std::string pasta = CaminhoCurto(script.parent_path());
  return {"cmd.exe", "/c", pasta.empty() ? script.string() : pasta + "\\" + script.filename().string()};
}

std::string SaidaDoConsole(const std::string& bytes) {
  if (bytes.empty()) return bytes;
  // The first call only measures the length; the second call converts into a buffer of that size.
  const int n = ::MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
  return windows::Estreito(w);
}

std::string TextoParaConsole(const std::string& utf8) {
  const std::wstring w = Largo(utf8);
  if (w.empty()) return "";
  const int n = ::WideCharToMultiByte(CP_OEMCP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string r(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_OEMCP, 0, w.data(), static_cast<int>(w.size()), r.data(), n, nullptr, nullptr);
  return r;
}

}  // namespace kova::platform

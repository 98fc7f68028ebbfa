/*
 * Reads, writes and deletes registry keys and values named by full path, always in the 64-bit
 * view. Divide splits a path into a root handle and a UTF-16 subkey, and every public function
 * starts from it. Chave closes each opened key on return. Missing keys or values are reported as
 * absent, except by LeDword, which raises; other system errors raise errors::Erro carrying the
 * system's text.
 */
#include "platform/windows/registro.h"

#include <cwchar>

#include "errors/erro.h"
#include "platform/windows/sistema.h"

namespace kova::platform::windows {

namespace {

// An open key, closed when it goes.
class Chave {
 public:
  // Default-constructed with a null handle, so the destructor closes only a key that was actually
  // opened.
  Chave() = default;
  ~Chave() {
    if (h_) ::RegCloseKey(h_);
  }
  Chave(const Chave&) = delete;
  Chave& operator=(const Chave&) = delete;
  // Gives the address of the handle so the registry calls can write the opened key straight into
  // it.
  HKEY* endereco() { return &h_; }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

struct Nome {
  HKEY raiz;
  std::wstring sub;
};

Nome Divide(const std::string& chave) {
  const auto barra = chave.find('\\');
  // "HKEY_CURRENT_USER\Software\X" splits into HKEY_CURRENT_USER and "Software\X"; a path with no
  // backslash gets an empty subkey, meaning the root itself.
  const std::string raiz = chave.substr(0, barra), sub = barra == std::string::npos ? "" : chave.substr(barra + 1);
  // The root comparison is case-sensitive, so "hkey_local_machine" is rejected by the throw below.
  if (raiz == "HKEY_LOCAL_MACHINE") return {HKEY_LOCAL_MACHINE, Largo(sub)};
  if (raiz == "HKEY_CURRENT_USER") return {HKEY_CURRENT_USER, Largo(sub)};
  throw errors::Erro("Chave do registro desconhecida: " + chave);
}

// ERROR_SUCCESS, or ERROR_FILE_NOT_FOUND when the key is missing; raises on anything else.
LSTATUS Abre(const std::string& chave, REGSAM acesso, Chave& c) {
  const Nome n = Divide(chave);
  // KEY_WOW64_64KEY selects the 64-bit view in 32-bit and 64-bit builds alike.
  const LSTATUS r = ::RegOpenKeyExW(n.raiz, n.sub.c_str(), 0, acesso | KEY_WOW64_64KEY, c.endereco());
  if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
    throw errors::Erro("Não foi possível abrir a chave do registro " + chave + ": " + TextoErro(static_cast<DWORD>(r)));
  return r;
}

}  // namespace

bool ChaveExiste(const std::string& chave) {
  Chave c;
  // Access denied and other open failures raise through Abre rather than returning false.
  return Abre(chave, KEY_READ, c) == ERROR_SUCCESS;
}

bool ValorExiste(const std::string& chave, const std::string& nome) {
  Chave c;
  if (Abre(chave, KEY_QUERY_VALUE, c) != ERROR_SUCCESS) return false;
  // Null type, data and size pointers turn the query into a pure existence test.
  return ::RegQueryValueExW(c.get(), Largo(nome).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

namespace {

// RegGetValueW into `dados`; ERROR_FILE_NOT_FOUND when the key or value is missing.
LSTATUS Le(const std::string& chave, const std::string& nome, DWORD tipos, void* dados, DWORD& tamanho) {
  const Nome n = Divide(chave);
  // RRF_NOEXPAND returns REG_EXPAND_SZ text unexpanded, and RRF_SUBKEY_WOW6464KEY keeps reads in
  // the same 64-bit view as the writes.
  return ::RegGetValueW(n.raiz, n.sub.c_str(), Largo(nome).c_str(), tipos | RRF_SUBKEY_WOW6464KEY | RRF_NOEXPAND,
                        nullptr, dados, &tamanho);
}

[[noreturn]] void FalhaLeitura(const std::string& chave, const std::string& nome, LSTATUS r) {
  throw errors::Erro("Não foi possível ler o valor " + nome + " de " + chave + ": " + TextoErro(static_cast<DWORD>(r)));
}

}  // namespace

unsigned long LeDword(const std::string& chave, const std::string& nome) {
  DWORD v = 0, tamanho = sizeof v;
  const LSTATUS r = Le(chave, nome, RRF_RT_DWORD, &v, tamanho);
  // A missing value is also an error here, unlike in LeTexto.
  if (r != ERROR_SUCCESS) FalhaLeitura(chave, nome, r);
  return v;
}

std::optional<std::string> LeTexto(const std::string& chave, const std::string& nome) {
  DWORD tamanho = 0;
  // The first call passes no buffer and only learns the size in bytes.
  LSTATUS r = Le(chave, nome, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr, tamanho);
  if (r == ERROR_FILE_NOT_FOUND) return std::nullopt;
  std::wstring v;
  // A value that grows between the two calls is read again.
  while (r == ERROR_SUCCESS || r == ERROR_MORE_DATA) {
    // One extra character reserves room for a terminator: 10 bytes give 5 + 1 = 6 characters.
    v.assign(tamanho / sizeof(wchar_t) + 1, L'\0');
    // The size is passed back in bytes: 6 characters are 12 bytes.
    tamanho = static_cast<DWORD>(v.size() * sizeof(wchar_t));
    // ERROR_MORE_DATA leaves the new size in tamanho, and the loop sizes the buffer again.
    r = Le(chave, nome, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, v.data(), tamanho);
    if (r == ERROR_SUCCESS) {
      // The buffer is cut at its first null, which drops the terminator and the spare padding.
      v.resize(::wcsnlen(v.c_str(), v.size()));
      return Estreito(v);
    }
  }
  // A value deleted between the two calls reads as missing.
  if (r == ERROR_FILE_NOT_FOUND) return std::nullopt;
  FalhaLeitura(chave, nome, r);
}

namespace {

void Grava(const std::string& chave, const std::string& nome, DWORD tipo, const void* dados, DWORD tamanho) {
  const Nome n = Divide(chave);
  Chave c;
  // RegCreateKeyExW opens the key when it exists and otherwise creates it, including any missing
  // intermediate keys.
  LSTATUS r = ::RegCreateKeyExW(n.raiz, n.sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, c.endereco(), nullptr);
  if (r == ERROR_SUCCESS)
    r = ::RegSetValueExW(c.get(), Largo(nome).c_str(), 0, tipo, static_cast<const BYTE*>(dados), tamanho);
  if (r != ERROR_SUCCESS)
    throw errors::Erro("Não foi possível gravar o valor " + nome + " em " + chave + ": " +
                       TextoErro(static_cast<DWORD>(r)));
}

}  // namespace

void GravaValor(const std::string& chave, const std::string& nome, const std::string& texto) {
  const std::wstring valor = Largo(texto);
  // The size counts the terminator: "ab" is (2 + 1) * 2 = 6 bytes.
  Grava(chave, nome, REG_SZ, valor.c_str(), static_cast<DWORD>((valor.size() + 1) * sizeof(wchar_t)));
}

void GravaDword(const std::string& chave, const std::string& nome, unsigned long valor) {
  // On Windows unsigned long is 32 bits, the same width as DWORD.
  const DWORD v = static_cast<DWORD>(valor);
  Grava(chave, nome, REG_DWORD, &v, sizeof v);
}

void ApagaValor(const std::string& chave, const std::string& nome) {
  Chave c;
  // A missing key means there is nothing to delete; other open failures raise through Abre.
  if (Abre(chave, KEY_SET_VALUE, c) != ERROR_SUCCESS) return;
  const LSTATUS r = ::RegDeleteValueW(c.get(), Largo(nome).c_str());
  if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
    throw errors::Erro("Não foi possível apagar o valor " + nome + " de " + chave + ": " +
                       TextoErro(static_cast<DWORD>(r)));
}

void ApagaChave(const std::string& chave) {
  const Nome n = Divide(chave);
  // RegDeleteTreeW removes the key's subkeys and values; ERROR_FILE_NOT_FOUND below counts as
  // already deleted.
  const LSTATUS r = ::RegDeleteTreeW(n.raiz, n.sub.c_str());
  if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
    throw errors::Erro("Não foi possível apagar a chave do registro " + chave + ": " +
                       TextoErro(static_cast<DWORD>(r)));
}

}  // namespace kova::platform::windows

#pragma once
// The registry for the Windows ports: keys named in full, from their root
// ("HKEY_LOCAL_MACHINE\SYSTEM\..." or "HKEY_CURRENT_USER\..."), the 64-bit view.
#include <optional>
#include <string>

namespace kova::platform::windows {

bool ChaveExiste(const std::string& chave);
bool ValorExiste(const std::string& chave, const std::string& nome);
// A number value (REG_DWORD, or 4 bytes of REG_BINARY). Raises errors::Erro
// naming the value when it or its key is missing or of another type.
unsigned long LeDword(const std::string& chave, const std::string& nome);
// A string value (REG_SZ, REG_EXPAND_SZ as stored); nothing when it or its key is missing.
std::optional<std::string> LeTexto(const std::string& chave, const std::string& nome);
// A string value (REG_SZ), the key created when missing. Raises errors::Erro
// naming the key and the system's reason (access denied for a user who is not
// an administrator, under HKEY_LOCAL_MACHINE).
void GravaValor(const std::string& chave, const std::string& nome, const std::string& texto);
// A number value (REG_DWORD), the key created when missing.
void GravaDword(const std::string& chave, const std::string& nome, unsigned long valor);
// Nothing when the value or its key is missing; raises errors::Erro otherwise.
void ApagaValor(const std::string& chave, const std::string& nome);
// The key with everything below it; nothing when it is missing.
void ApagaChave(const std::string& chave);

}  // namespace kova::platform::windows

#pragma once
// The registry for the Windows ports: keys named in full, from their root
// ("HKEY_LOCAL_MACHINE\SYSTEM\..." or "HKEY_CURRENT_USER\..."), the 64-bit view.
#include <string>

namespace kova::platform::windows {

bool ChaveExiste(const std::string& chave);
bool ValorExiste(const std::string& chave, const std::string& nome);
// A string value (REG_SZ), the key created when missing. Raises errors::Erro
// naming the key and the system's reason (access denied for a user who is not
// an administrator, under HKEY_LOCAL_MACHINE).
void GravaValor(const std::string& chave, const std::string& nome, const std::string& texto);
// Nothing when the value or its key is missing; raises errors::Erro otherwise.
void ApagaValor(const std::string& chave, const std::string& nome);

}  // namespace kova::platform::windows

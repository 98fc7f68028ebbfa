#pragma once
// What the safe writer's system parts (posix/, windows/) and its shared part
// give each other.
#include <string>

namespace kova::platform {

// A name that is one entry of a folder on this system (its own rules).
bool NomeSimples(const std::string& nome);
// Raises errors::Erro for a name that is not.
void ExigeNomeSimples(const std::string& nome);
// Six random letters and digits for a temporary name.
std::string Sufixo();

}  // namespace kova::platform

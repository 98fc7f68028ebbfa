#pragma once
// Small whole files outside the installation (autostart entries, unit files)
// through the safe writer, with the folder created and named in the errors.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace kova::platform {

// Missing folders are created 0755 whatever the umask. Raises errors::Erro
// with "Não foi possível gravar em \"<folder>\": <reason>".
void GravaArquivoInteiro(const std::filesystem::path& arquivo, const std::string& conteudo, mode_t modo);
// Removes the file (or link) when present; raises errors::Erro otherwise.
void ApagaArquivoSeExiste(const std::filesystem::path& arquivo);

}  // namespace kova::platform

#pragma once
// Generator of minimal Windows PE files carrying a version resource, for tests,
// the demo and the publishing tool's fixtures.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/versao_pe.h"

namespace kova::ferramentas {

// The bytes of a PE32 (or PE32+) image with one ".rsrc" section holding an
// RT_VERSION resource with `versao` as file and product version; without a
// version, an image with no resource directory. Padded with zeros up to
// `tamanhoMinimo` bytes.
std::string GeraPE(std::optional<platform::VersaoPE> versao, bool pe32plus = false, std::size_t tamanhoMinimo = 0);
// Writes GeraPE(...) to a file; raises errors::Erro when it cannot.
void GravaPE(const std::filesystem::path& arquivo, std::optional<platform::VersaoPE> versao, bool pe32plus = false,
             std::size_t tamanhoMinimo = 0);
// "a.b.c.d" (each 0-65535) as a version; empty for anything else.
std::optional<platform::VersaoPE> VersaoDeTexto(const std::string& texto);

}  // namespace kova::ferramentas

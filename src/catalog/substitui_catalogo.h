#pragma once
// Replacing the local catalog in the table-definition folder: the previous one
// is kept as "versao.xml_old", "versao.zip" is fetched and unpacked.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/ui_port.h"

namespace kova::catalog {

inline const std::string kArquivoCatalogoAntigo = "versao.xml_old";
inline const std::string kArquivoCatalogoZip = "versao.zip";
inline const std::string kErroCatalogoAusente =
    "Não foi possível descompactar o arquivo verificador de versões, contate o suporte!";

// 1. deletes "versao.xml_old"; 2. renames "versao.xml" to "versao.xml_old";
// 3. calls `busca` to fetch "versao.zip" into `pasta`; 4. unpacks it when present,
// ignoring unpacking errors (with `ui`: ProgressBar follows the unpacking and is
// set to 0 afterwards); 5. throws errors::Erro(kErroCatalogoAusente) when no
// "versao.xml" results. Names are found without regard to case. Errors of
// `busca` propagate.
void SubstituiCatalogoLocal(const std::filesystem::path& pasta, const std::function<void()>& busca,
                            platform::PortaUI* ui = nullptr);

}  // namespace kova::catalog

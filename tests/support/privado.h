#pragma once
// A file that holds secrets is closed to other accounts: mode 0600 on Linux;
// on Windows a DACL that lets no account in but Administrators, SYSTEM and the
// running one.
#include <filesystem>

namespace kova::testes {

bool ArquivoPrivado(const std::filesystem::path& arquivo);

}  // namespace kova::testes

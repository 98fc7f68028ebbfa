#pragma once
// What a process with the system's full rights may trust: the files and
// folders that only the administrators can change.
#include <filesystem>
#include <optional>
#include <string>

namespace kova::platform {

// The process runs with the system's full rights (root).
bool ComDireitosDeAdministrador();

// Why an account other than the administrators could change `caminho` (a file
// or a folder, through a link too), with what was found and the commands that
// fix it, in Portuguese. Nothing when only the administrators can, or when it
// does not exist.
std::optional<std::string> AlteravelPorOutraConta(const std::filesystem::path& caminho);

}  // namespace kova::platform

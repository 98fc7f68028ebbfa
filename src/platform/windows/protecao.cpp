#include "platform/protecao.h"

// The refusal to run with the system's full rights guards the Linux service,
// which runs as root over files other accounts may own. renovador.exe runs as
// the account that schedules it and does not refuse an elevated token yet: no
// process counts as the administrator here, so the file check below is never
// consulted. Checking the token's elevation and the files' DACLs (as
// LegivelPorOutros does) is the next step.
namespace kova::platform {

bool ComDireitosDeAdministrador() { return false; }

std::optional<std::string> AlteravelPorOutraConta(const std::filesystem::path&) { return std::nullopt; }

}  // namespace kova::platform

/*
 * Checks that a file's own mode bits, not a symlink target's, are exactly owner read and write.
 */
#include "privado.h"

namespace kova::testes {

bool ArquivoPrivado(const std::filesystem::path& arquivo) {
  namespace fs = std::filesystem;
  return (fs::symlink_status(arquivo).permissions() & fs::perms::all) ==
         (fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace kova::testes

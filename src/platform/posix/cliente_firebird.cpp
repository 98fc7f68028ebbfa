#include "platform/cliente_firebird.h"

namespace kova::platform {

// Linked in: a process that runs has it.
std::optional<std::filesystem::path> ProcuraClienteFirebird() { return std::filesystem::path(kArquivoClienteFirebird); }

}  // namespace kova::platform

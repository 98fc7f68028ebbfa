#pragma once
// Where the Firebird client library is: the program's folder first, then the
// system's (Windows: %SystemRoot%\System32\fbclient.dll). On Linux the client
// is linked into the program, so it is always there.
#include <filesystem>
#include <optional>

namespace kova::platform {

// The client library's file name on this system.
#ifdef _WIN32
inline constexpr const char* kArquivoClienteFirebird = "fbclient.dll";
#else
inline constexpr const char* kArquivoClienteFirebird = "libfbclient.so.2";
#endif

// Its path; empty when neither folder has it.
std::optional<std::filesystem::path> ProcuraClienteFirebird();

}  // namespace kova::platform

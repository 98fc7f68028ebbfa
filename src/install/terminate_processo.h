#pragma once
#include <string>

namespace kova::install {

// Ends (SIGKILL) every running process whose program file matches `sFile`:
// the whole path when `sFile` has a folder part, otherwise the file name
// only; ASCII letters compared without case. This process itself is never
// ended. True when at least one process was ended.
bool TerminateProcesso(const std::string& sFile);
// Whether another process runs `sFile`, matched as above (under Wine, the
// Windows program it runs).
bool ProcessoEmExecucao(const std::string& sFile);

}  // namespace kova::install

#pragma once
// renovador.exe with its window.
#include <string>
#include <vector>

namespace kova::win {

// Runs the updater with its window; returns the process exit code.
int ExecutaJanela(std::vector<std::string> argumentos);

}  // namespace kova::win

#pragma once
// renovador.exe with its window.
#include <string>
#include <vector>

namespace kova::win {

// A program of the window subsystem has no console of its own: the switches
// write to the console of the shell that started it, when there is one and
// their output is not already redirected.
void UsaConsoleDoPai();

// Runs the updater with its window; returns the process exit code.
int ExecutaJanela(std::vector<std::string> argumentos);

}  // namespace kova::win

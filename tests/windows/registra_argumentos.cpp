// Stand-in for the accelerator and the installers: writes its arguments, one
// per line in brackets, to "argumentos.txt" in its working folder, and how its
// window was asked to show (the SW_ value, "-" when not asked) to
// "janela.txt", then ends; with the single argument "--espera" it runs until
// it is ended.
#include <windows.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--espera")
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  std::ofstream f("argumentos.txt", std::ios::binary);
  for (int i = 1; i < argc; ++i) f << "[" << argv[i] << "]\n";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  ::GetStartupInfoW(&si);
  std::ofstream j("janela.txt", std::ios::binary);
  if (si.dwFlags & STARTF_USESHOWWINDOW)
    j << si.wShowWindow;
  else
    j << "-";
  return 0;
}

// Stand-in for the accelerator and the installers: writes its arguments, one
// per line in brackets, to "argumentos.txt" in its working folder, then ends;
// with the single argument "--espera" it runs until it is ended.
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--espera")
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  std::ofstream f("argumentos.txt", std::ios::binary);
  for (int i = 1; i < argc; ++i) f << "[" << argv[i] << "]\n";
  return 0;
}

// Test program: appends its arguments and working folder, one per line, to
// "args.txt" in its working folder, then sleeps for the seconds in
// KOVA_DORME (if set).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  std::ofstream f("args.txt", std::ios::app);
  f << "cwd=" << std::filesystem::current_path().string() << "\n";
  for (int i = 1; i < argc; ++i) f << argv[i] << "\n";
  f << "--\n";
  f.close();
  if (const char* d = std::getenv("KOVA_DORME")) std::this_thread::sleep_for(std::chrono::seconds(std::atoi(d)));
  return 3;
}

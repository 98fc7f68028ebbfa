/*
 * Parses the benchmarks' options, summarizes sample series and reads processor time, memory and
 * load from getrusage, /proc and getloadavg. Serie gathers samples through Anota; Razoes pairs two
 * series by index; ImprimeSerie and ImprimeMaquina print one report line each and flush standard
 * output.
 */
#include "medidas.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <thread>

namespace kova::bench {

namespace {

[[noreturn]] void Uso(const char* programa) {
  std::fprintf(stderr, "uso: %s [--rapido] [--amostras N]\n", programa);
  std::exit(2);
}

int Inteiro(const char* texto, const char* programa) {
  char* fim = nullptr;
  const long v = std::strtol(texto, &fim, 10);
  // Rejects an empty string, trailing characters and values outside 1 to 1000: "12x" or "0" prints
  // the usage and exits with 2.
  if (*texto == '\0' || *fim != '\0' || v < 1 || v > 1000) Uso(programa);
  return static_cast<int>(v);
}

std::string ModeloDoProcessador() {
  std::ifstream f("/proc/cpuinfo");
  for (std::string linha; std::getline(f, linha);) {
    // Position 0 makes rfind a prefix test; the first "model name" line wins, and "?" comes back
    // when none is found or the file cannot be read.
    if (linha.rfind("model name", 0) != 0) continue;
    const auto p = linha.find(": ");
    if (p != std::string::npos) return linha.substr(p + 2);
  }
  return "?";
}

// A "<campo>: N kB" line of /proc/self/status, in MiB.
double CampoStatusMiB(const char* campo) {
  std::ifstream f("/proc/self/status");
  const std::string prefixo = std::string(campo) + ":";
  for (std::string linha; std::getline(f, linha);) {
    // The number after the colon is in kB: "VmRSS:  2048 kB" gives 2.0; a missing field gives 0.
    if (linha.rfind(prefixo, 0) == 0) return std::strtod(linha.c_str() + prefixo.size(), nullptr) / 1024.0;
  }
  return 0;
}

// Takes a copy, so the series keeps its order, which Razoes relies on to pair samples.
std::vector<double> Ordenados(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

Opcoes LeOpcoes(int argc, char** argv) {
  Opcoes o;
  const char* amostras = std::getenv("KOVA_BENCH_AMOSTRAS");
  bool dadas = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--rapido") {
      o.rapido = true;
    } else if (a == "--amostras" && i + 1 < argc) {
      amostras = argv[++i];
      dadas = true;
    } else {
      Uso(argv[0]);
    }
  }
  // The value counts only when set and nonempty; in quick mode only if --amostras gave it, so
  // KOVA_BENCH_AMOSTRAS alone still leaves quick mode at 1 sample.
  if (amostras && *amostras && (dadas || !o.rapido)) {
    o.amostras = Inteiro(amostras, argv[0]);
  } else if (o.rapido) {
    o.amostras = 1;
  }
  return o;
}

double Serie::Minimo() const { return v_.empty() ? 0 : *std::min_element(v_.begin(), v_.end()); }
double Serie::Maximo() const { return v_.empty() ? 0 : *std::max_element(v_.begin(), v_.end()); }

// The middle sample; of an even count, the mean of the two middle ones.
double Serie::Mediana() const {
  if (v_.empty()) return 0;
  const auto o = Ordenados(v_);
  const std::size_t m = o.size() / 2;
  return o.size() % 2 ? o[m] : (o[m - 1] + o[m]) / 2;
}

Serie Razoes(const Serie& a, const Serie& b) {
  Serie r;
  const auto& x = a.Valores();
  const auto& y = b.Valores();
  // Pairs by index up to the shorter series; extra samples of the longer one are dropped.
  for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) r.Anota(x[i] / y[i]);
  return r;
}

void ImprimeSerie(const std::string& rotulo, const Serie& s, const char* unidade) {
  // An empty unidade leaves no trailing space.
  const std::string u = *unidade ? std::string(" ") + unidade : "";
  std::printf("  %s: mediana %.3f%s (mín. %.3f, máx. %.3f)\n", rotulo.c_str(), s.Mediana(), u.c_str(), s.Minimo(),
              s.Maximo());
  std::fflush(stdout);
}

double Processador(int quem) {
  rusage u{};
  getrusage(quem, &u);
  const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

double ResidenteMiB() { return CampoStatusMiB("VmRSS"); }
double PicoMiB() { return CampoStatusMiB("VmHWM"); }

void ZeraPico() {
  // Writing 5 to clear_refs makes Linux reset the peak resident size (VmHWM) to the current one.
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
}

std::string Carga() {
  std::array<double, 3> c{};
  // Fewer than three averages gives "?".
  if (getloadavg(c.data(), 3) != 3) return "?";
  char t[64];
  std::snprintf(t, sizeof t, "%.2f %.2f %.2f", c[0], c[1], c[2]);
  return t;
}

void ImprimeMaquina(const std::string& cargaInicial) {
  std::printf("  máquina: %s, %u processadores; carga (1, 5, 15 min) no início %s, no fim %s\n",
              ModeloDoProcessador().c_str(), std::thread::hardware_concurrency(), cargaInicial.c_str(),
              Carga().c_str());
  std::fflush(stdout);
}

}  // namespace kova::bench

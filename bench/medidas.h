#pragma once
// What every benchmark shares: its options, its series of samples and the
// lines that report them with the machine they ran on.
#include <cstddef>
#include <string>
#include <vector>

namespace kova::bench {

struct Opcoes {
  bool rapido = false;  // small sizes and one sample: only shows that it runs
  int amostras = 5;
};

// "--rapido" and "--amostras N"; without the latter KOVA_BENCH_AMOSTRAS, else 5
// (1 in the quick mode). Anything else ends the program with its usage.
Opcoes LeOpcoes(int argc, char** argv);

// The samples of one side (or of the ratio of two sides, sample by sample).
class Serie {
 public:
  void Anota(double v) { v_.push_back(v); }
  bool Vazia() const { return v_.empty(); }
  double Minimo() const;
  double Mediana() const;
  double Maximo() const;
  const std::vector<double>& Valores() const { return v_; }

 private:
  std::vector<double> v_;
};

// The ratios a[i] / b[i].
Serie Razoes(const Serie& a, const Serie& b);

// "  <rotulo>: mediana M <unidade> (mín. A, máx. B)"
void ImprimeSerie(const std::string& rotulo, const Serie& s, const char* unidade);

// Processor seconds (user + system) used so far by this process
// (RUSAGE_SELF) or by its waited-for children (RUSAGE_CHILDREN).
double Processador(int quem = 0);

// The process's resident memory now and its peak since the last ZeraPico (or
// its start), in MiB; ZeraPico sets the peak to what is resident now.
double ResidenteMiB();
double PicoMiB();
void ZeraPico();

// Load average (1, 5 and 15 minutes) as text.
std::string Carga();

// The processor model and count, and the load at the start (`cargaInicial`) and now.
void ImprimeMaquina(const std::string& cargaInicial);

}  // namespace kova::bench

#pragma once
// Elapsed time for the transfer windows' speed texts (monotonic) and the
// FTP window's one-second pause. Tests replace it.
#include <chrono>
#include <thread>

namespace kova::transfer {

class Cronometro {
 public:
  virtual ~Cronometro() = default;
  // Seconds since an arbitrary fixed point.
  virtual double segundos() const = 0;
  virtual void dorme(int milissegundos) const = 0;
};

class CronometroSistema : public Cronometro {
 public:
  double segundos() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void dorme(int ms) const override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace kova::transfer

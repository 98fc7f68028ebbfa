#pragma once
// Elapsed time for the transfer windows' speed texts (monotonic) and the
// FTP window's one-second pause. Tests replace it.
#include <chrono>
#include <optional>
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

// A transfer reports every block it receives: a window draws the reports at
// most every 100 ms, and always the last one.
class LimiteDesenho {
 public:
  void reinicia() { desenhado_.reset(); }
  bool desenha(double agora, bool ultimo) {
    if (!ultimo && desenhado_ && agora - *desenhado_ < 0.1) return false;
    desenhado_ = agora;
    return true;
  }

 private:
  std::optional<double> desenhado_;
};

}  // namespace kova::transfer

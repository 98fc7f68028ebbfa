#include "transfer/formato.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kova::transfer {

namespace {

std::string ComMilhares(std::string inteiros) {
  std::string r;
  int n = static_cast<int>(inteiros.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) r += '.';
    r += inteiros[i];
  }
  return r;
}

double Arredonda4(double v) { return std::round(v * 10000.0) / 10000.0; }

}  // namespace

std::string FormataNumero(double valor, int casas, bool milhares) {
  double escala = std::pow(10.0, casas);
  long double escalado = std::round(static_cast<long double>(valor) * escala);
  bool negativo = escalado < 0;
  auto unidades = static_cast<unsigned long long>(std::fabs(escalado));
  auto div = static_cast<unsigned long long>(escala);
  std::string inteiros = std::to_string(unidades / div);
  std::string r = negativo ? "-" : "";
  r += milhares ? ComMilhares(inteiros) : inteiros;
  if (casas > 0) {
    std::string dec = std::to_string(unidades % div);
    r += ',' + std::string(static_cast<std::size_t>(casas) - dec.size(), '0') + dec;
  }
  return r;
}

std::int64_t ArredondaBancario(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

std::string TextoProgressoHttp(std::int64_t recebidos, std::int64_t total, double segundos) {
  std::int64_t kb = ArredondaBancario(static_cast<double>(recebidos) / 1024.0);
  double velocidade = segundos > 0 ? Arredonda4(static_cast<double>(recebidos) / 1024.0 / segundos) : 0.0;
  std::string vel = FormataNumero(velocidade, 2, true) + "K/s";
  // Unknown length: the kilobytes so far instead of a percentage.
  if (total <= 0) return "Baixando Atualizações - " + FormataNumero(static_cast<double>(kb), 0, true) + " KB - " + vel;
  std::int64_t totalKb = ArredondaBancario(static_cast<double>(total) / 1024.0);
  // Below half a kilobyte the kilobyte count is 0: take the bytes instead of dividing by zero.
  double pct = totalKb > 0 ? static_cast<double>(kb) * 100.0 / static_cast<double>(totalKb)
                           : static_cast<double>(recebidos) * 100.0 / static_cast<double>(total);
  return "Baixando Atualizações - " + FormataNumero(Arredonda4(pct), 2, true) + "% - " + vel;
}

std::string TextoVelocidadeFtp(double velocidade, std::int64_t maximo, std::int64_t bytes) {
  std::string tempo;
  if (velocidade > 0) {
    // A maximum below the bytes so far (size unknown) shows no time left.
    double resta = std::max(0.0, static_cast<double>(maximo - bytes) / 1024.0 / velocidade);
    // Held in a 16-bit unsigned number, as the window always did.
    auto seg = static_cast<std::uint16_t>(static_cast<std::int64_t>(std::trunc(resta)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%2d:%2d:%2d", seg / 3600, seg / 60 % 60, seg % 60);
    tempo = "Tempo Restante " + std::string(buf);
  }
  return "Download Velocidade : " + FormataNumero(velocidade, 2, false) + " KB/s; " + tempo;
}

}  // namespace kova::transfer

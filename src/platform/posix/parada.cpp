/*
 * Turns SIGTERM and SIGINT into a stop request. The constructor blocks both for the calling
 * thread, and Espera takes a pending one with sigtimedwait instead of letting it end the process.
 */
#include "platform/parada.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace kova::platform {

namespace {

sigset_t Sinais() {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGTERM);
  sigaddset(&s, SIGINT);
  return s;
}

}  // namespace

PedidoParada::PedidoParada() {
  const sigset_t s = Sinais();
  pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

PedidoParada::~PedidoParada() = default;

bool PedidoParada::Espera(std::chrono::milliseconds limite) {
  if (pedida_) return true;
  const sigset_t s = Sinais();
  const auto ms = limite.count() < 0 ? 0 : limite.count();
  // E.g. 1500 ms becomes 1 s and 500000000 ns; a negative limit checks once without waiting.
  const timespec espera{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  if (sigtimedwait(&s, nullptr, &espera) > 0) pedida_ = true;
  return pedida_;
}

void PedidoParada::Pede() { pedida_ = true; }

}  // namespace kova::platform

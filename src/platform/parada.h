#pragma once
// The service's stop request: SIGTERM or SIGINT on POSIX, the service control
// manager's STOP on Windows. The loop waits on it between minutes.
#include <chrono>

namespace kova::platform {

class PedidoParada {
 public:
  // POSIX: blocks SIGTERM and SIGINT in the calling thread, which must be the
  // only thread (the service's), so that they wait here. Windows: an event.
  PedidoParada();
  ~PedidoParada();
  PedidoParada(const PedidoParada&) = delete;
  PedidoParada& operator=(const PedidoParada&) = delete;

  // Waits up to `limite`; true once a stop was asked for (then at every call).
  bool Espera(std::chrono::milliseconds limite);
  // Whether a stop was asked for, without waiting.
  bool Pedida() { return Espera(std::chrono::milliseconds(0)); }
  // Asks for the stop (Windows: the control handler's thread).
  void Pede();

 private:
  void* evento_ = nullptr;  // Windows' event
  bool pedida_ = false;
};

}  // namespace kova::platform

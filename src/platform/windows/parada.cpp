/*
 * A manual-reset event carries the request from Pede to Espera. Once a wait sees it, pedida_ keeps
 * it, and later waits return true at once.
 */
#include "platform/parada.h"

#include "platform/windows/sistema.h"

namespace kova::platform {

PedidoParada::PedidoParada() : evento_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

PedidoParada::~PedidoParada() {
  if (evento_) ::CloseHandle(evento_);
}

bool PedidoParada::Espera(std::chrono::milliseconds limite) {
  if (pedida_) return true;
  const DWORD ms = limite.count() < 0 ? 0 : static_cast<DWORD>(limite.count());
  // Without an event the wait only sleeps and never reports a stop.
  if (!evento_) {
    ::Sleep(ms);
    return false;
  }
  pedida_ = ::WaitForSingleObject(evento_, ms) == WAIT_OBJECT_0;
  return pedida_;
}

void PedidoParada::Pede() {
  if (evento_) ::SetEvent(evento_);
}

}  // namespace kova::platform

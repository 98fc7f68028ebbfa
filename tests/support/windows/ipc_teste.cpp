/*
 * On Windows the folder wrapper only makes its temporary folder, and peers end by killing the
 * process.
 */
#include "ipc_teste.h"

namespace kova::testes {

PastaMensagensTemp::PastaMensagensTemp() = default;
PastaMensagensTemp::~PastaMensagensTemp() = default;

ParMensagens::~ParMensagens() {
  if (!processo_.iniciado()) return;
  platform::MataProcesso(processo_.pid());
  processo_.Espera();
}

}  // namespace kova::testes

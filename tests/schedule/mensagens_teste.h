#pragma once
// The fixture of the window-message tests of the schedule.
#include <gtest/gtest.h>

#include "config/renovador.h"
#include "ipc_teste.h"
#include "schedule/mensagens_processos.h"

namespace kova::schedule {

class Mensagens : public ::testing::Test {
 protected:
  testes::PastaMensagensTemp pasta;
  testes::PastaTemp aux;
  const config::Renovador renovador;
  const ChavesMensagens chaves{renovador.CHAVES.CripAutentica, renovador.CHAVES.Handshake};
};

}  // namespace kova::schedule

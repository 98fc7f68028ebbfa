// Stand-in for the suite's server program: a window of class "TfKOVAServidor"
// that answers the connected-users query with the number it was given.
//   kova-servidor-conexoes [--usuarios N] [--registro arquivo]
#include "par.h"
#include "schedule/registros_mensagem.h"

using namespace kova;

int main(int argc, char** argv) {
  const pares::Opcoes o(argc, argv);
  const int usuarios = std::stoi(o.valor("--usuarios", "0"));
  platform::Endpoint janela(schedule::kClasseServidor, [&](const platform::MensagemJanela& m) {
    const auto c = schedule::LeConsultaServidor(m.dados);
    pares::Registra(
        o, "consulta programa=" + c.programa + " versao=" + c.versao + " bytes=" + std::to_string(m.dados.size()));
    return usuarios;
  });
  return pares::AtendeAteOFim();
}

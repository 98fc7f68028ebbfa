// Stand-in for the suite's server program: a window of class "TfKOVAServidor"
// that answers the connected-users query with the number it was given.
//   kova-servidor-conexoes [--usuarios N] [--trava] [--classe C] [--registro arquivo]
//                          [--pronto arquivo]
// --trava never returns from the query; --classe opens the window under another
// class (the first updater's window, for a second start), where a request to
// come forward is recorded as "frente".
#include "par.h"
#include "schedule/registros_mensagem.h"

using namespace kova;

int main(int argc, char** argv) {
  const pares::Opcoes o(argc, argv);
  const int usuarios = std::stoi(o.valor("--usuarios", "0"));
  platform::Endpoint janela(o.valor("--classe", schedule::kClasseServidor), [&](const platform::MensagemJanela& m) {
    if (m.tipo == platform::TipoMensagem::TrazParaFrente) {
      pares::Registra(o, "frente");
      return 0;
    }
    const auto c = schedule::LeConsultaServidor(m.dados);
    pares::Registra(
        o, "consulta programa=" + c.programa + " versao=" + c.versao + " bytes=" + std::to_string(m.dados.size()));
    return o.tem("--trava") ? pares::Trava() : usuarios;
  });
  return pares::AtendeAteOFim(o);
}

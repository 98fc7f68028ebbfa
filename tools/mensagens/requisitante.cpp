// A program that asks the updater for authorization, as the suite's programs
// started by it do, and prints the reply:
//   kova-requisitante [--handle texto] [--token texto]
// Without options the request carries its own window's handle and the right token.
// Prints "resposta token=... ativado=... status=..." for each reply received,
// or "sem resposta"; ends with 2 when the updater is not running.
#include <cstdio>

#include "par.h"
#include "schedule/registros_mensagem.h"

using namespace kova;

int main(int argc, char** argv) {
  const pares::Opcoes o(argc, argv);
  const auto chaves = pares::Chaves();
  const schedule::TEvCriptografa cifra(chaves.CripAutentica);
  int respostas = 0;
  platform::Endpoint janela("TfRequisitante", [&](const platform::MensagemJanela& m) {
    const auto r = schedule::LeRespostaAutorizacao(cifra, m.dados);
    std::printf("resposta token=%s ativado=%s status=%s\n", r.token.c_str(), r.ativado.c_str(), r.status.c_str());
    ++respostas;
    return 0;
  });
  const auto atualizador = platform::FindWindow(schedule::kClasseAtualizador);
  if (!atualizador) {
    std::printf("atualizador não encontrado\n");
    return 2;
  }
  const std::string handle = o.valor("--handle", std::to_string(janela.handle()));
  platform::MensagemJanela m;
  m.remetente = janela.handle();
  m.dados = schedule::MontaPedidoAutorizacao(cifra, {handle, o.valor("--token", chaves.Handshake + handle)});
  platform::SendMessage(*atualizador, m);
  if (respostas == 0) std::printf("sem resposta\n");
  return 0;
}

// Stand-in for the suite's main module: answers the updater's launch request
// by sending the reply back while the request is handled.
//   kova-modulo-principal [--classe TFrmPrincipalKOVA8] [--status T] [--permissao T]
//                         [--eco token] [--sem-resposta] [--trava] [--registro arquivo]
// --eco replaces the token echo; --sem-resposta returns without replying;
// --trava never returns from the request.
#include "par.h"
#include "platform/conversao.h"
#include "schedule/registros_mensagem.h"

using namespace kova;

int main(int argc, char** argv) {
  const pares::Opcoes o(argc, argv);
  const auto chaves = pares::Chaves();
  const schedule::TEvCriptografa cifra(chaves.CripAutentica);
  std::unique_ptr<platform::Endpoint> janela;
  janela = std::make_unique<platform::Endpoint>(
      o.valor("--classe", "TFrmPrincipalKOVA8"), [&](const platform::MensagemJanela& m) -> std::int64_t {
        const auto p = schedule::LePedidoModulo(cifra, m.dados);
        pares::Registra(o, "pedido handle=" + p.handle + " token=" + p.token + " codigo=" + p.codigo +
                               " remetente=" + std::to_string(m.remetente));
        if (o.tem("--trava")) return pares::Trava();
        if (o.tem("--sem-resposta")) return 0;
        const auto destino = platform::InteiroDe(p.handle);
        if (!destino) return 0;
        platform::MensagemJanela r;
        r.remetente = janela->handle();
        r.dados = schedule::MontaRespostaModulo(
            cifra, {o.valor("--eco", p.token), o.valor("--status", "T"), o.valor("--permissao", "T")});
        platform::SendMessage(*destino, r);
        return 0;
      });
  return pares::AtendeAteOFim(o);
}

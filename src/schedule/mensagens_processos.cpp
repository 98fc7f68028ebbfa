/*
 * Handles the updater's side of two window-message exchanges. VerificaServidor finds the server
 * program's window, sends it a server query naming "Atualizador" and the trimmed version caption,
 * and returns the number it answers, raising errors::Erro whenever the count is in doubt.
 * DecideAutorizacao deciphers an authorization request with the CripAutentica key, checks its
 * token against the handshake text followed by the handle, and builds the enciphered reply.
 * WMCopyData_RV then sends that reply from the updater's own window.
 */
#include "schedule/mensagens_processos.h"

#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/codificacao.h"
#include "platform/conversao.h"
#include "schedule/criptografa.h"
#include "schedule/registros_mensagem.h"

namespace kova::schedule {

std::string VersaoDaConsulta(const std::string& versao) {
  // Characters of the caption are counted in the suite's code page, one byte each.
  const std::string legenda = platform::Utf8ParaWin1252("Versão: " + versao + " [*.zip]");
  // Offset 7 is the space after the colon (one byte for "ã" after conversion), removed by Trim;
  // for "8.0.1" this gives "8.0.1 [*.zip]", and longer versions are cut at 20 bytes.
  return platform::Win1252ParaUtf8(platform::Trim(legenda.substr(7, 20)));
}

int VerificaServidor(platform::Janela remetente, const std::string& versao, const std::function<bool()>& emExecucao,
                     std::chrono::milliseconds limite) {
  const auto servidor = platform::ProcuraJanela(kClasseServidor);
  // A window that exists but does not answer counts as busy; with no window, a running process
  // still blocks the count.
  if (!servidor.viva) {
    if (servidor.semResposta) throw errors::Erro(kServidorOcupado);
    if (emExecucao && emExecucao()) throw errors::Erro(kServidorInacessivel);
    return 0;
  }
  platform::MensagemJanela m;
  m.remetente = remetente;
  m.dados = MontaConsultaServidor({"Atualizador", VersaoDaConsulta(versao)});
  const auto usuarios = platform::SendMessage(*servidor.viva, m, limite);
  // An empty result means no answer came within `limite`.
  if (!usuarios) throw errors::Erro(kServidorSemResposta);
  return static_cast<int>(*usuarios);
}

std::optional<EnvioResposta> DecideAutorizacao(std::string_view pedido, const ChavesMensagens& chaves, bool statusT) {
  const TEvCriptografa cifra(chaves.CripAutentica);
  const auto p = LePedidoAutorizacao(cifra, pedido);
  if (!p) return std::nullopt;
  // An empty handle makes the expected token the handshake plus "000000" and the target window 0.
  const std::string handle = p->handle.empty() ? "000000" : p->handle;
  const platform::Janela destino = platform::ParaInteiro(handle);
  const std::string esperado = chaves.Handshake + handle;
  // A wrong token is answered with "NAO_ATIVADO" even for handle 0; only an accepted handle 0 gets
  // no reply.
  if (p->token != esperado) return EnvioResposta{destino, MontaRespostaAutorizacao(cifra, {"NAO_ATIVADO", "F", ""})};
  if (destino == 0) return std::nullopt;
  return EnvioResposta{destino, MontaRespostaAutorizacao(cifra, {esperado, "", statusT ? "T" : "F"})};
}

void WMCopyData_RV(const platform::MensagemJanela& m, platform::Janela propria, const ChavesMensagens& chaves,
                   bool statusT) {
  const auto envio = DecideAutorizacao(m.dados, chaves, statusT);
  if (!envio) return;
  platform::MensagemJanela resposta;
  resposta.remetente = propria;
  resposta.dados = envio->registro;
  // A requester whose window is gone gets nothing; that is not an error.
  platform::SendMessage(envio->destino, resposta);
}

}  // namespace kova::schedule

#pragma once
// The window messages the updater exchanges with the suite's programs on the
// same machine: the connected-users query to the server program and the
// answer to programs that ask the updater for authorization.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ipc.h"

namespace kova::schedule {

inline constexpr const char* kClasseAtualizador = "TFKOVADownload";
inline constexpr const char* kClasseServidor = "TfKOVAServidor";

// The CripAutentica key and the handshake text of renovador.ini.
struct ChavesMensagens {
  std::string CripAutentica;
  std::string Handshake;
};

// The version text of the server query: the main window's version caption
// ("Versão: " + version + " [*.zip]") from its 8th character on, at most 20
// characters, trimmed.
std::string VersaoDaConsulta(const std::string& versao);

// Why the connected users are unknown; the server program is then not replaced.
inline constexpr const char* kServidorSemResposta =
    "O programa servidor não respondeu à consulta de usuários conectados; ele não será substituído.";
inline constexpr const char* kServidorOcupado =
    "O programa servidor não aceitou a consulta de usuários conectados (ocupado ou de outro usuário); ele não será "
    "substituído.";
inline constexpr const char* kServidorInacessivel =
    "O programa servidor está em execução, mas não pôde ser consultado sobre os usuários conectados (outro usuário "
    "ou outra sessão); ele não será substituído.";

// VerificaServidor: the users connected to the server program, as it answers;
// 0 when no window of it exists and `emExecucao` (when given) finds no process
// of it. Any doubt raises errors::Erro with one of the texts above: a window
// that cannot be reached or gives no answer within `limite`, or a process of
// it without a window this account can reach.
int VerificaServidor(platform::Janela remetente, const std::string& versao,
                     const std::function<bool()>& emExecucao = {},
                     std::chrono::milliseconds limite = platform::kTempoLimiteEnvio);

// What the answer to an authorization request is: the record and the window it goes to.
struct EnvioResposta {
  platform::Janela destino;
  std::string registro;
};
// Empty when nothing is sent (a request too short, an accepted request of
// handle 0). A first field that is not a number raises errors::ErroConversao.
std::optional<EnvioResposta> DecideAutorizacao(std::string_view pedido, const ChavesMensagens& chaves, bool statusT);

// WMCopyData_RV: answers an authorization request by sending the reply to the
// requester's window from inside the handling. `statusT` is relayed in an
// accepted reply.
void WMCopyData_RV(const platform::MensagemJanela& m, platform::Janela propria, const ChavesMensagens& chaves,
                   bool statusT);

}  // namespace kova::schedule

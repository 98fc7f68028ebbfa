#pragma once
// Launch authorization by the suite's main module: on a terminal the updater
// starts only when the running main module, asked by window message, says
// that a user is logged in there and may use it. The reply arrives as a
// message to the authorization form while the request is being sent.
#include <chrono>
#include <string>
#include <vector>

#include "platform/ipc.h"
#include "platform/ui_port.h"
#include "schedule/criptografa.h"
#include "schedule/mensagens_processos.h"

namespace kova::integration {

inline const char* const kSoPeloPrincipal =
    "Este Módulo só poderá ser aberto pelo Módulo Principal!!!\rOperação Cancelada!!!";
inline const char* const kSemPermissao = "Usuário não tem permissão para abrir o Módulo!!!";
inline const char* const kEntreComUsuario = "Entre com o Usuário e Senha no Módulo Principal!!!\rOperação Cancelada!!!";
// History lines of a main module that was found but sent no reply: the start is refused.
inline const char* const kPrincipalNaoRespondeu =
    "Abertura recusada: o Módulo Principal não respondeu ao pedido de autorização dentro do tempo limite.";
inline const char* const kPrincipalSemAutorizacao =
    "Abertura recusada: o Módulo Principal recebeu o pedido de autorização mas não enviou resposta.";

// The authorization state of the process, all false at start; StatusT is
// relayed to the programs that ask the updater for authorization.
struct SessaoModulo {
  bool Autorizado = false;
  bool RespostaRecebida = false;
  bool Permissao = false;
  bool StatusT = false;
};

// The module code of an executable among the suite's modules; "0" for any
// other name (the updater itself).
std::string CodigoModulo(const std::string& arquivo, const std::string& segundoArgumento = "");
// The main module's window class: "VELTA" as first argument chooses the other edition.
std::string ClasseModuloPrincipal(const std::vector<std::string>& argumentos);
// Second argument "mosken": development mode, no main module is asked.
bool ModoDesenvolvimento(const std::vector<std::string>& argumentos);

// The authorization form: never shown, it owns the window the main module answers to.
class TfrmQTSModulo {
 public:
  // `argumentos`: the command line without the program; `executavel`: the
  // running program's file name.
  TfrmQTSModulo(SessaoModulo& sessao, platform::PortaUI& ui, const schedule::ChavesMensagens& chaves,
                std::vector<std::string> argumentos, std::string executavel,
                std::chrono::milliseconds limite = platform::kTempoLimiteEnvio);

  // True when the updater may start; every refusal has told the user why.
  bool MODULO_LIBERADO();
  // The main module's reply.
  void WMCopyData(const platform::MensagemJanela& m);

  platform::Janela handle() const { return janela_.handle(); }

 private:
  std::string Token() const;
  void Aviso(const char* texto);

  SessaoModulo& sessao_;
  platform::PortaUI& ui_;
  schedule::TEvCriptografa CripAutentica;
  std::string handshake_;
  std::vector<std::string> argumentos_;
  std::string executavel_;
  std::chrono::milliseconds limite_;
  platform::Endpoint janela_;
  bool avisou_ = false;  // a box of this request already told the user what to do
};

}  // namespace kova::integration

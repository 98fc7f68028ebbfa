/*
 * Asks the suite's running main module whether this process may start, and records the answer in
 * the shared SessaoModulo. MODULO_LIBERADO finds the main window by class, then sends a request
 * carrying this form's handle, a token and the module code, and waits up to `limite_`. The reply
 * arrives through WMCopyData while that send is still waiting. WMCopyData sets the session flags,
 * and MODULO_LIBERADO then reads them. Aviso records that a box was shown, so each refusal reaches
 * the user as a single box.
 */
#include "integration/qts_modulo.h"

#include <map>

#include "platform/arquivos.h"
#include "schedule/registros_mensagem.h"

namespace kova::integration {

namespace {

const char* const kClasseFormulario = "TfrmQTSModulo";

// The suite's module programs and their codes (the main module checks the user's rights by code).
const std::map<std::string, std::string>& TabelaModulos() {
  // Keys are upper-case file names without folders, because CodigoModulo upper-cases the name
  // before the lookup.
  static const std::map<std::string, std::string> t = {
      {"CONTABIL.EXE", "1"},     {"EMPENHO.EXE", "1"},    {"ORCAMENTO.EXE", "2"},
      {"PPA.EXE", "3"},          {"LDO.EXE", "3"},        {"TESOURARIA.EXE", "4"},
      {"CONCILIACAO.EXE", "4"},  {"COMPRAS.EXE", "5"},    {"CONTRATOS.EXE", "5"},
      {"ALMOXARIFADO.EXE", "6"}, {"PATRIMONIO.EXE", "7"}, {"FROTA.EXE", "8"},
      {"PESSOAL.EXE", "10"},     {"PONTO.EXE", "10"},     {"TRIBUTOS.EXE", "11"},
      {"ISS.EXE", "11"},         {"IPTU.EXE", "11"},      {"DIVIDA.EXE", "12"},
      {"PROTOCOLO.EXE", "13"},   {"CONVENIOS.EXE", "14"}, {"TRANSPARENCIA.EXE", "15"},
      {"PRESTACAO.EXE", "16"},   {"AUDESP.EXE", "16"},    {"LRF.EXE", "17"},
      {"CUSTOS.EXE", "18"},      {"OBRAS.EXE", "19"},     {"AGUA.EXE", "20"},
      {"ESOCIAL.EXE", "21"},
  };
  return t;
}

}  // namespace

std::string CodigoModulo(const std::string& arquivo, const std::string& segundoArgumento) {
  // Only the file name counts, compared in upper case, so "/opt/x/iss.exe" becomes "ISS.EXE" and
  // gets "11".
  const std::string nome = platform::Maiusculas(std::filesystem::path(arquivo).filename().string());
  // The payroll program serves the pension fund too, under its own code.
  if (nome == "FOLHA.EXE" || nome == "RPPS.EXE") return segundoArgumento == "RPPS" ? "9" : "10";
  const auto it = TabelaModulos().find(nome);
  return it == TabelaModulos().end() ? "0" : it->second;
}

std::string ClasseModuloPrincipal(const std::vector<std::string>& argumentos) {
  return !argumentos.empty() && argumentos[0] == "VELTA" ? "TFrmPrincipalORLA" : "TFrmPrincipalKOVA8";
}

bool ModoDesenvolvimento(const std::vector<std::string>& argumentos) {
  return argumentos.size() > 1 && argumentos[1] == "mosken";
}

TfrmQTSModulo::TfrmQTSModulo(SessaoModulo& sessao, platform::PortaUI& ui, const schedule::ChavesMensagens& chaves,
                             std::vector<std::string> argumentos, std::string executavel,
                             std::chrono::milliseconds limite)
    : sessao_(sessao),
      ui_(ui),
      CripAutentica(chaves.CripAutentica),
      handshake_(chaves.Handshake),
      argumentos_(std::move(argumentos)),
      executavel_(std::move(executavel)),
      limite_(limite),
      janela_(kClasseFormulario, [this](const platform::MensagemJanela& m) {
        // Every message to this window is treated as a reply. `janela_` is declared after all the
        // fields the handler reads, so they are already built when the endpoint is created.
        WMCopyData(m);
        return 0;
      }) {}

// WMCopyData accepts a reply only when it echoes this exact string, the handshake followed by this
// window's handle in decimal.
std::string TfrmQTSModulo::Token() const { return handshake_ + std::to_string(handle()); }

void TfrmQTSModulo::Aviso(const char* texto) {
  platform::Mensagem m{texto, "Atenção", platform::Icone::Aviso};
  m.semDono = true;  // the application's window: the main window does not exist yet
  ui_.caixaMensagem(m);
  // MODULO_LIBERADO reads this flag so it does not add a second, generic box after a specific one.
  avisou_ = true;
}

bool TfrmQTSModulo::MODULO_LIBERADO() {
  // Autorizado is not reset here. Every branch below sets it, except one where the send throws.
  sessao_.RespostaRecebida = false;
  sessao_.Permissao = false;
  avisou_ = false;
  try {
    if (ModoDesenvolvimento(argumentos_)) {
      // The order is Autorizado, RespostaRecebida, Permissao, StatusT, so all four become true and
      // the check passes without asking anyone.
      sessao_ = {true, true, true, true};
    } else if (const auto principal = platform::FindWindow(ClasseModuloPrincipal(argumentos_)); !principal) {
      sessao_.Autorizado = false;
      Aviso(kSoPeloPrincipal);
      // Marks the request as settled, so no "no reply" history line applies to this path.
      sessao_.RespostaRecebida = true;
    } else {
      const std::string segundo = argumentos_.size() > 1 ? argumentos_[1] : "";
      platform::MensagemJanela pedido;
      pedido.remetente = handle();
      pedido.dados = schedule::MontaPedidoModulo(
          CripAutentica, {std::to_string(handle()), Token(), CodigoModulo(executavel_, segundo)});
      // The reply, if any, is handled (WMCopyData) before this returns; none in time is a refusal.
      const bool respondeu = platform::SendMessage(*principal, pedido, limite_).has_value();
      // A reply would already have set RespostaRecebida. Without one, the history line tells apart
      // a send that timed out or failed from one that returned with no reply.
      if (!sessao_.RespostaRecebida)
        ui_.adicionaHistorico(respondeu ? kPrincipalSemAutorizacao : kPrincipalNaoRespondeu);
    }
    // One box per refusal: the one of a step before, which says what to do, or this one.
    if (sessao_.Autorizado && sessao_.Permissao) return true;
    if (!avisou_) Aviso(kSemPermissao);
    return false;
  } catch (const std::exception&) {
    // Any exception is reported as the module not being opened by the main module, and the start
    // is refused.
    Aviso(kSoPeloPrincipal);
    return false;
  }
}

void TfrmQTSModulo::WMCopyData(const platform::MensagemJanela& m) {
  // This is set even in development mode, so MODULO_LIBERADO never logs a missing reply after one
  // has arrived.
  sessao_.RespostaRecebida = true;
  const auto r = schedule::LeRespostaModulo(CripAutentica, m.dados);
  if (ModoDesenvolvimento(argumentos_)) return;
  if (r.token != Token()) {
    sessao_.Autorizado = false;
    Aviso(kSoPeloPrincipal);
  } else if (r.status == "F") {
    sessao_.Autorizado = false;
    Aviso(kEntreComUsuario);
  } else {
    sessao_.Autorizado = true;
  }
  // Permissao and StatusT come from the reply even when the token or status refused it.
  // MODULO_LIBERADO still needs Autorizado as well.
  sessao_.Permissao = r.permissao == "T";
  sessao_.StatusT = r.status == "T";
}

}  // namespace kova::integration

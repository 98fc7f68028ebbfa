#pragma once
// The application exception handler: every error that no operation catches ends
// here and becomes a Portuguese text for the user, or nothing.
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "errors/tratador.h"
#include "platform/ui_port.h"

namespace kova::errors {

// The two handlers with nearly the same rules: the main window's own, in force
// until the configuration folder is first looked up, and the application's.
enum class Tratamento { TrataExcecao, AppException };

// How a text is shown.
enum class Exibicao {
  Atencao,           // caption "Atenção", information icon, owned by the application window
  AtencaoAviso,      // the same with a warning icon
  AtencaoErro,       // the same with an error icon
  Estrutura,         // caption "ERRO DE ESTRUTURA", information icon, owned by the application window
  EstruturaSemDono,  // the same without an owner window
  Informacao,        // the standard information dialog with an OK button
  Simples,           // plain message window: the application's title, centred
};

struct Aviso {
  Exibicao exibicao;
  std::string texto;
  bool operator==(const Aviso&) const = default;
};

// What the handler `t` shows for `e`; nothing for the errors it swallows. Branches
// by kind: ErroFirebird (client error with a status code), ErroBanco (the
// connection layer), ErroDataset (any other database error), ErroConversao, and
// everything else. Never raises.
std::optional<Aviso> AvisoDaExcecao(const std::exception& e, Tratamento t) noexcept;

// The message box for an Aviso.
platform::Mensagem MensagemDoAviso(const Aviso& a, const std::string& tituloAplicacao);

// The handler in force. It shows its texts through a UI port while one is
// connected and on standard error otherwise (before the window exists, during
// shutdown). Never raises.
class TratadorAplicacao final : public TratadorExcecao {
 public:
  using Exibe = std::function<void(const platform::Mensagem&)>;

  explicit TratadorAplicacao(std::string tituloAplicacao, Tratamento inicial = Tratamento::TrataExcecao);

  // Each returns the connection it replaces; an empty one means standard error.
  Exibe conecta(platform::PortaUI& ui);
  Exibe conecta(Exibe exibe);

  void instala(Tratamento t) { emVigor_ = t; }
  Tratamento emVigor() const { return emVigor_; }
  // How many errors reached the handler (the silent ones too).
  int alcancado() const { return alcancado_; }

  void AppException(const std::exception& e) noexcept override;

 private:
  void mostra(const platform::Mensagem& m) noexcept;

  std::string titulo_;
  Tratamento emVigor_;
  Exibe exibe_;
  int alcancado_ = 0;
};

}  // namespace kova::errors

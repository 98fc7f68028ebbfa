#pragma once
// The UI port: everything the core asks of a user interface. The Qt window
// implements it; a headless run and the tests use other implementations.
#include <cstdint>
#include <string>

namespace kova::platform {

enum class Icone { Nenhum, Informacao, Aviso, Erro, Pergunta };
enum class Botoes { Ok, OkCancelar, SimNao, SimNaoCancelar };
enum class Resposta { Nenhuma, Ok, Cancelar, Sim, Nao };

struct Mensagem {
  std::string texto;
  std::string titulo;  // caption, e.g. "Atenção"
  Icone icone = Icone::Informacao;
  Botoes botoes = Botoes::Ok;
  Resposta padrao = Resposta::Ok;  // default button
  bool semDono = false;            // shown with no owner window
};

// The progress bars of the main window.
enum class Barra {
  Pro,          // overall progress of a run
  ProgressBar,  // per-file progress (unpacking, store loop)
};

class PortaUI {
 public:
  virtual ~PortaUI() = default;

  virtual Resposta caixaMensagem(const Mensagem& m) = 0;
  // Appends one line to the message history.
  virtual void adicionaHistorico(const std::string& linha) = 0;
  // Shows an information balloon of the tray icon (dropped where there is no tray).
  virtual void mostraBalao(const std::string& texto) = 0;
  // lblStatus and the other labels of the main window that runs write to.
  virtual void defineStatus(const std::string& texto) = 0;
  virtual void defineBaixando(const std::string& texto) = 0;  // lblBaixando; empty hides it
  virtual void mostraAguarde(bool visivel) = 0;               // pAguarde
  virtual void defineProgresso(Barra barra, std::int64_t posicao, std::int64_t maximo) = 0;
  virtual void processMessages() = 0;
  virtual void cursorOcupado(bool ocupado) = 0;
};

// The report channel of every operation.
inline void SetMensagem(PortaUI& ui, const std::string& texto, bool historico) {
  if (historico) ui.adicionaHistorico(texto);
}

inline void SetMensagem_e_Balloon(PortaUI& ui, const std::string& texto, bool historico) {
  SetMensagem(ui, texto, historico);
  ui.mostraBalao(texto);
}

// The separator line that frames unattended runs.
inline const std::string kSeparador(81, '-');

}  // namespace kova::platform

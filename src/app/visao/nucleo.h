#pragma once
// The core behind every view of the main window: the state, the runs and what
// the window is handed, wired the same whatever toolkit draws it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/visao/dependencias.h"
#include "config/instalacao.h"
#include "config/renovador.h"
#include "install/estado_atualizador.h"
#include "install/servicos_reais.h"
#include "integration/qts_modulo.h"
#include "schedule/mensagens_processos.h"

namespace kova::install {
class Atualizador;
}
namespace kova::store {
class Tdm;
}

namespace kova::app {

class NucleoJanela {
 public:
  NucleoJanela(std::vector<std::string> argumentos, errors::TratadorAplicacao& tratador);
  ~NucleoJanela();
  NucleoJanela(const NucleoJanela&) = delete;
  NucleoJanela& operator=(const NucleoJanela&) = delete;

  // What the window gets; the schedule detection is the toolkit's to add.
  Dependencias dependencias();
  // The runs the buttons and the tray's tick start; the rest is the toolkit's.
  Acoes acoes();
  // The runs, once the window (their UI) and the services that show the transfers exist.
  void liga(platform::PortaUI& ui, install::Servicos& servicos);
  // The services' options; `janela` sends the messages to the server program (0: none).
  install::OpcoesServicos opcoesServicos(platform::Janela janela = 0) const;

  // A check that cannot be made (no window for the reply) is a refusal.
  bool moduloLiberado(platform::PortaUI& ui);
  // What an accepted authorization relays ("T" when true).
  bool statusT() const;
  // The user's runs: one per installation at a time, across processes.
  void ComTrava(const std::function<void()>& execucao);

  // KOVA.INI of the configuration folder, where the network credentials are kept.
  std::filesystem::path kovaIni() const;
  schedule::ChavesMensagens chaves() const { return {renovador_.CHAVES.CripAutentica, renovador_.CHAVES.Handshake}; }
  install::EstadoAtualizador& estado() { return estado_; }
  const config::Local& local() const { return local_; }
  const config::Renovador& renovador() const { return renovador_; }
  const platform::Ambiente& ambiente() const { return ambiente_; }
  errors::TratadorAplicacao& tratador() { return tratador_; }

 private:
  // A scheduled run of the tray's timer, recorded for --estado like the service's.
  void Agendado();

  errors::TratadorAplicacao& tratador_;
  platform::RelogioSistema relogio_;
  platform::AmbienteSistema ambiente_;
  config::Local local_;
  config::Renovador renovador_;
  install::EstadoAtualizador estado_;
  std::vector<std::string> argumentos_;
  integration::SessaoModulo sessao_;
  std::string segundoArgumento_;
  platform::PortaUI* ui_ = nullptr;
  std::unique_ptr<store::Tdm> banco_;
  std::unique_ptr<install::Atualizador> atualizador_;
};

}  // namespace kova::app

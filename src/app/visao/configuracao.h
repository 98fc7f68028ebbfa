#pragma once
// The settings the main window shows: proxi.txt and downloadftp.ini into the
// state and back, the folders of the "Arquivos em:" choice and the system's proxy.
#include <optional>
#include <string>

#include "app/visao/dependencias.h"
#include "config/configuracao_atualizador.h"
#include "install/estado_atualizador.h"

namespace kova::app::visao {

// proxi.txt into the state, each field trimmed.
void LeProxi(install::EstadoAtualizador& estado, const Dependencias& dep);
// downloadftp.ini into the state; returns the folders of the stored choice. A
// bad value stops the reading with an error: what was read before it stays.
config::Pastas LeDownloadFtp(install::EstadoAtualizador& estado, const Dependencias& dep);
// Where the folders of a choice come from (CAMEXE in KOVA.INI for "Servidor").
config::FontePastas FontePastas(const Dependencias& dep);
// The state's settings back into downloadftp.ini and proxi.txt.
void GravaConfiguracao(const install::EstadoAtualizador& estado, const Dependencias& dep);

// What a click on "Arquivos em:" needs of a view.
class VistaPastas {
 public:
  virtual config::Pastas pastasMostradas() const = 0;
  virtual void aplicaPastas(const config::Pastas& pastas) = 0;
  // The folder picker opened at `inicial`: the folder chosen, ending with a
  // separator; nothing when cancelled.
  virtual std::optional<std::string> escolhePasta(const std::string& inicial) = 0;

 protected:
  ~VistaPastas() = default;
};

// A click on the choice `indice`: the folders it gives; for "Outros" the user
// picks each folder after a notice, and a cancelled picker keeps that folder.
void EscolheArquivosEm(int indice, const Dependencias& dep, platform::PortaUI& ui, VistaPastas& vista);

struct ProxySistema {
  std::string servidor, porta;
};
// The session's proxy split at its first ":" (the port at most 1000
// characters); nothing when there is none or the text has no ":".
std::optional<ProxySistema> ProxyDoSistema(const Dependencias& dep);

}  // namespace kova::app::visao

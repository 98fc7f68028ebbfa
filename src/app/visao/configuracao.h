#pragma once
// The settings the main window shows: proxi.txt and downloadftp.ini into the
// state and back, and the folders of the "Arquivos em:" choice.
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

}  // namespace kova::app::visao

#pragma once
// The state that the check leaves for the download run, the window and the
// scheduler tick. One object, owned by the application object; the window
// shows and edits it, the headless front end owns it without a window.
#include <array>
#include <string>

#include "catalog/lista_modulos.h"
#include "catalog/tabela_catalogo.h"
#include "config/configuracao_atualizador.h"
#include "config/pasta_configuracao.h"
#include "config/renovador.h"

namespace kova::install {

struct EstadoAtualizador {
  // Settings of the page "Configurações" (downloadftp.ini, proxi.txt).
  config::ConfiguracaoDownload configuracao;  // cboUF text, chPassivo, chAcelerador, ...
  config::ConfiguracaoProxy proxy;            // edProxy*, edPassword, chFTP
  bool beta = false;                          // chBeta "Vrs. Beta"

  // Working folders, each with its trailing separator.
  std::string pasta;            // updated-files folder
  std::string CAMINHO_ESQUEMA;  // table-definition folder (the catalog)
  std::string pastaPrograma;    // the updater's own folder (accelerator, 7-Zip libraries)

  std::array<config::ServidorDownload, 2> servidores;  // primary, secondary (renovador.ini)
  std::string chavePublica;  // renovador.ini [CHAVES] ChavePublica; empty: catalogs are not checked

  // Left by the check for the download run.
  // The module list: caption ARQUIVO; sub-items 0 description, 1 web version or
  // date, 2 local version or date, 3 web size ("#,0.00Kb"), 4 upload date.
  catalog::ListaModulos lista;
  std::string ServidorHTTP;  // chosen server's web base address
  std::string ServidorFTP;   // chosen server's FTP host
  // The catalog table, left open by the check for the store step.
  catalog::TabelaCatalogo cdsXML;

  // True while a long operation runs (set only by HabilitaControles).
  bool EmUso = false;
  // The program is ending: the download run stops before its next file.
  bool finalizar = false;

  // The state filter is "chosen" when neither empty nor "TODOS".
  bool estadoEscolhido() const { return !configuracao.estado.empty() && configuracao.estado != "TODOS"; }
  const config::ServidorDownload& servidorEscolhido() const { return servidores[configuracao.servidor == 0 ? 0 : 1]; }
};

// ServidorHTTP and ServidorFTP of the chosen server.
inline void DefineServidor(EstadoAtualizador& e) {
  e.ServidorHTTP = e.servidorEscolhido().HTTP;
  e.ServidorFTP = e.servidorEscolhido().FTP;
}

// What the window reads when it is created and shown, for a front end without
// one: proxi.txt and downloadftp.ini beside the program, the folders of the
// "Arquivos em:" choice (KOVA.INI through the configuration folder) and the
// servers of renovador.ini. Raises what the settings reading raises.
void CarregaEstado(EstadoAtualizador& e, const config::Local& local, const config::Renovador& renovador);

}  // namespace kova::install

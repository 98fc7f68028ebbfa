#pragma once
// What every view of the main window gets from the program, and the long
// operations its buttons start.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "errors/app_exception.h"
#include "platform/ambiente.h"
#include "platform/relogio.h"
#include "platform/ui_port.h"

namespace kova::app {

// What the window needs from the rest of the program; tests point it at temporary folders.
struct Dependencias {
  std::string pastaPrograma;                                      // with separator
  std::function<std::string()> pastaConfiguracao;                 // PastaConfiguracao("KOVA.INI")
  std::function<std::string(const std::string&)> caminhoPorTipo;  // CaminhoPorTipo
  std::filesystem::path arquivoProprio;  // the updater's own file, whose date the caption shows
  std::string versao;                    // VersaoAtualizador
  const platform::Relogio* relogio = nullptr;
  const platform::Ambiente* ambiente = nullptr;
  std::vector<std::string> argumentos;  // command line without the program name
  // The application's exception handler in force; null: the window keeps one of its own.
  errors::TratadorAplicacao* tratador = nullptr;
  // Installed schedule found at start (autostart detection); none when not given.
  // Gets the window for the messages of a migrated entry.
  std::function<int(platform::PortaUI&)> detectaAgenda;  // 0 none, 1 service, 2 application
  // Launch authorization on a terminal (its messages go to the given UI); allowed when not given.
  std::function<bool(platform::PortaUI&)> moduloLiberado;
};

// Long operations the buttons start; each runs between HabilitaControles(false/true).
struct Acoes {
  std::function<void()> verifica;  // VerificaAtualizacoes(false)
  std::function<void()> download;  // EfetuaDownload(false)
  std::function<void()> agendado;  // VerificaAtualizacoes(true), for the scheduler tick
  // Install or remove the autostart in a mode (ModoAgenda); true when done. The
  // window is the UI: the start-up switches run them while it is being built.
  std::function<bool(int modo, platform::PortaUI& ui)> instalaAgenda;
  std::function<bool(int modo, platform::PortaUI& ui)> desinstalaAgenda;
  std::function<void()> credenciais;  // network credentials dialog
  // Fetches and unpacks the catalog again when the local one fails to load at show time.
  std::function<void()> buscaCatalogo;
};

}  // namespace kova::app

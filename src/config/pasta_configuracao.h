#pragma once
// Where KOVA.INI is read and written (a per-user copy under terminal services)
// and the environment reading that decides it.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/ambiente.h"

namespace kova::config {

// Where the program runs and how it sees the machine. Tests point it at
// temporary folders and a fixed environment.
struct Local {
  std::string pastaPrograma;                     // the suite's folder, with its trailing separator
  const platform::Ambiente* ambiente = nullptr;  // null: the process environment
  char separador = '/';                          // local folder separator
  std::string nomePrograma;                      // running program's file name
  // Installs the application exception handler; called on every lookup of the
  // configuration folder (see PastaConfiguracao).
  std::function<void()> instalaTratador;
};

// The running program: the suite's folder (its own folder, or the packaged
// layout's, see config/instalacao.h), the process environment, the system's
// separator ("\\" on Windows).
Local LocalDoSistema();
const platform::Ambiente& AmbienteDe(const Local& local);

// The value of an environment variable, empty when it is not set.
std::string LeVariavelAmbiente(const std::string& nome, const platform::Ambiente& ambiente);

// The folder (with separator) in which `arquivo` is read and written: the
// program's folder, or the per-user folder under terminal services.
std::string PastaConfiguracao(const std::string& arquivo, const Local& local);
// KOVA.INI in the configuration folder, its name matched without regard to case.
std::filesystem::path ArquivoKovaIni(const Local& local);

// Creates a folder with its parents; raises errors::Erro
// "Não é possível criar o diretório: " + pasta when it cannot.
void CriaPasta(const std::string& pasta);

}  // namespace kova::config

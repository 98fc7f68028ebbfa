#include "platform/autostart.h"

#include "errors/erro.h"
#include "platform/windows/registro.h"

// Start at logon on Windows: a string value in a "Run" key of the registry,
// the machine's (HKEY_LOCAL_MACHINE) or the user's (HKEY_CURRENT_USER). The
// keys travel through the port as paths ("HKEY_LOCAL_MACHINE\SOFTWARE\...").
namespace kova::platform {

namespace {
const char* const kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
}

PastasAutostart PastasAutostartDe(const Ambiente&) {
  return {std::string("HKEY_LOCAL_MACHINE\\") + kRun, std::string("HKEY_CURRENT_USER\\") + kRun};
}

// The program's full path; quoted when it holds a blank, or Windows would try
// "C:\Program.exe" first for "C:\Program Files\...".
std::string TextoEntradaAutostart(const std::string&, const std::filesystem::path& executavel) {
  const std::string caminho = executavel.string();
  return caminho.find(' ') == std::string::npos ? caminho : "\"" + caminho + "\"";
}

bool EntradaAutostartExiste(const std::filesystem::path& pasta, const std::string& nome) {
  return windows::ValorExiste(pasta.string(), nome);
}

void GravaEntradaAutostart(const std::filesystem::path& pasta, const std::string& nome,
                           const std::filesystem::path& executavel) {
  windows::GravaValor(pasta.string(), nome, TextoEntradaAutostart(nome, executavel));
}

void ApagaEntradaAutostart(const std::filesystem::path& pasta, const std::string& nome) {
  windows::ApagaValor(pasta.string(), nome);
}

}  // namespace kova::platform

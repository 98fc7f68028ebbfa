/*
 * Builds, checks and removes "<name>.desktop" entries that start a program at login. The folders
 * come from the XDG variables, and the entry text quotes the executable for its Exec key. Writing
 * and deleting go through the whole-file helpers.
 */
#include "platform/autostart.h"

#include "errors/erro.h"
#include "platform/arquivo_inteiro.h"

namespace kova::platform {

namespace fs = std::filesystem;

namespace {

fs::path Arquivo(const fs::path& pasta, const std::string& nome) { return pasta / (nome + ".desktop"); }

// A quoted argument of the Exec key: '"', '`', '$' and '\' escaped inside the
// quotes, then every '\' doubled as the key's string value requires; "%%" for '%'.
std::string ArgumentoExec(const std::string& arg) {
  std::string q = "\"";
  for (char c : arg) {
    // A line break would end the Exec line and start a new key, so such a path is refused.
    if (c == '\n' || c == '\r') throw errors::Erro("Caminho inválido para o início automático: " + arg);
    // Example: a\b is written as "a\\\\b"; the string-value unescaping makes that a\\b, and the
    // Exec quoting then makes it a\b.
    if (c == '\\')
      q += "\\\\\\\\";
    else if (c == '"' || c == '`' || c == '$')
      q += "\\\\" + std::string(1, c);
    else
      q += c == '%' ? std::string("%%") : std::string(1, c);
  }
  return q + "\"";
}

}  // namespace

PastasAutostart PastasAutostartDe(const Ambiente& ambiente) {
  PastasAutostart p;
  std::string dirs = ambiente.variavel("XDG_CONFIG_DIRS").value_or("");
  // Only the first entry of XDG_CONFIG_DIRS counts; an empty or unset list falls back to /etc/xdg.
  dirs = dirs.substr(0, dirs.find(':'));
  p.maquina = fs::path(dirs.empty() ? "/etc/xdg" : dirs) / "autostart";
  const std::string casa = ambiente.variavel("XDG_CONFIG_HOME").value_or("");
  // A non-empty XDG_CONFIG_HOME wins; otherwise HOME/.config is used, which becomes the relative
  // ".config" when HOME is unset.
  p.usuario =
      (casa.empty() ? fs::path(ambiente.variavel("HOME").value_or("")) / ".config" : fs::path(casa)) / "autostart";
  return p;
}

std::string TextoEntradaAutostart(const std::string& nome, const fs::path& executavel) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         nome + "\nExec=" + ArgumentoExec(executavel.string()) + "\nTerminal=false\n";
}

bool EntradaAutostartExiste(const fs::path& pasta, const std::string& nome) {
  std::error_code ec;
  return fs::exists(Arquivo(pasta, nome), ec);
}

void GravaEntradaAutostart(const fs::path& pasta, const std::string& nome, const fs::path& executavel) {
  GravaArquivoInteiro(Arquivo(pasta, nome), TextoEntradaAutostart(nome, executavel), 0644);
}

void ApagaEntradaAutostart(const fs::path& pasta, const std::string& nome) {
  ApagaArquivoSeExiste(Arquivo(pasta, nome));
}

}  // namespace kova::platform

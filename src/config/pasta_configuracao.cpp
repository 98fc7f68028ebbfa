/*
 * Chooses the folder in which a configuration file such as KOVA.INI is read and written.
 * PastaConfiguracao first runs the Local's handler installer, then reads TERMINAL_SERVICES from
 * the KOVA.INI in the program folder. It moves to the per-user folder built by PastaPorUsuario
 * only when that value is "S" and APPDATA is set, copying the file there from the program folder
 * if it is missing. Every failure along that path falls back to the program folder. Local carries
 * the folder, environment and separator so tests can replace them, and AmbienteDe supplies the
 * process environment when none is given.
 */
#include "config/pasta_configuracao.h"

#include <system_error>
#include <vector>

#include "config/instalacao.h"
#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/escrita_segura.h"
#include "platform/ini_file.h"

namespace kova::config {

namespace fs = std::filesystem;
using platform::Trim;

namespace {

constexpr const char* kKovaIni = "KOVA.INI";

std::vector<std::string> Divide(const std::string& s, char sep) {
  // Starts with one empty piece, so each separator adds exactly one more. "a\b\" gives "a", "b",
  // "", and an empty string gives a single empty piece.
  std::vector<std::string> pecas(1);
  for (char c : s) {
    if (c == sep) {
      pecas.emplace_back();
    } else {
      pecas.back() += c;
    }
  }
  return pecas;
}

// %APPDATA%\Quintara\[folder above the program's, in-house domain only\]KOVA_8\ ; empty without APPDATA.
std::string PastaPorUsuario(const Local& local) {
  const auto& amb = AmbienteDe(local);
  const std::string appdata = Trim(LeVariavelAmbiente("APPDATA", amb));
  if (appdata.empty()) return "";
  // Keeps the separator APPDATA already uses, so a value with forward slashes gets forward slashes
  // throughout.
  const char sep = appdata.find('/') != std::string::npos ? '/' : '\\';
  std::string p = appdata + sep + "Quintara" + sep;
  // Only for one domain name, compared in upper case, is a folder name from the program path
  // inserted.
  if (platform::Maiusculas(Trim(LeVariavelAmbiente("USERDOMAIN", amb))) == "DCQUINTARA") {
    std::string pasta = local.pastaPrograma;
    for (char& c : pasta)
      if (c == ' ') c = '_';
    // Blanks were turned into underscores first. pastaPrograma ends with a separator, so the last
    // piece is empty and index size - 3 is the folder above the program's. For "C:\Suite\Kova\"
    // the pieces are "C:", "Suite", "Kova", "", and "Suite" is taken.
    auto pecas = Divide(Trim(pasta), local.separador);
    if (pecas.size() > 2 && !Trim(pecas[pecas.size() - 3]).empty()) p += pecas[pecas.size() - 3] + sep;
  }
  return p + "KOVA_8" + sep;
}

bool CopiaParaUsuario(const std::string& pastaUsuario, const std::string& arquivo, const Local& local) {
  std::error_code ec;
  // Errors stay in ec. Success is judged by the folder existing afterwards, so a folder that was
  // already there counts.
  fs::create_directories(pastaUsuario, ec);
  if (!fs::is_directory(pastaUsuario, ec)) return false;
  auto origem = platform::CaminhoSemCaixa(local.pastaPrograma, arquivo);
  // copy_options::none never overwrites: an existing destination makes the copy return false, with
  // the error in ec.
  return fs::copy_file(origem, fs::path(pastaUsuario) / arquivo, fs::copy_options::none, ec);
}

}  // namespace

Local LocalDoSistema() {
  // A single environment object for every Local returned here. Each Local points at it, so it must
  // outlive them all, which the function-local static does.
  static const platform::AmbienteSistema ambiente;
  Local l;
  l.pastaPrograma = DisposicaoDoSistema().pastaInstalacao;
  l.ambiente = &ambiente;
  l.separador = static_cast<char>(fs::path::preferred_separator);
  l.nomePrograma = platform::ExecutavelAtual().filename().string();
  return l;
}

const platform::Ambiente& AmbienteDe(const Local& local) {
  static const platform::AmbienteSistema sistema;
  return local.ambiente ? *local.ambiente : sistema;
}

std::string LeVariavelAmbiente(const std::string& nome, const platform::Ambiente& ambiente) {
  return ambiente.variavel(nome).value_or("");
}

std::string PastaConfiguracao(const std::string& arquivo, const Local& local) {
  // The sibling server program keeps its own handler.
  if (platform::Minusculas(Trim(fs::path(local.nomePrograma).stem().string())) != "lumo_servidor" &&
      local.instalaTratador)
    local.instalaTratador();
  const std::string pastaUsuario = PastaPorUsuario(local);
  platform::IniFile ini(platform::CaminhoSemCaixa(local.pastaPrograma, kKovaIni));
  // The flag is read from the program folder's KOVA.INI, never from the per-user copy. A missing
  // key gives "N" and keeps the program folder.
  if (Trim(ini.ReadString("KOVA", "TERMINAL_SERVICES", "N")) != "S" || pastaUsuario.empty()) return local.pastaPrograma;
  if (!platform::ProcuraSemCaixa(pastaUsuario, arquivo) && !CopiaParaUsuario(pastaUsuario, arquivo, local))
    return local.pastaPrograma;
  // Checked again after the copy, so the user folder is returned only when the file is really
  // found there.
  return platform::ProcuraSemCaixa(pastaUsuario, arquivo) ? pastaUsuario : local.pastaPrograma;
}

fs::path ArquivoKovaIni(const Local& local) {
  // PastaConfiguracao runs for KOVA.INI itself, so under terminal services the first lookup copies
  // it to the user folder.
  return platform::CaminhoSemCaixa(PastaConfiguracao(kKovaIni, local), kKovaIni);
}

void CriaPasta(const std::string& pasta) {
  try {
    platform::AbreOuCriaPasta(pasta);
  } catch (const errors::Erro&) {
    // An errors::Erro from the platform call is replaced by one that names the folder; other
    // exception types pass through untouched.
    throw errors::Erro("Não é possível criar o diretório: " + pasta);
  }
}

}  // namespace kova::config

/*
 * Decides whether a name sent by the download server may be written in the installation, and
 * returns the refusal text or an empty string. Each list comparison goes through Normaliza, which
 * lower-cases the name and strips trailing blanks and dots. RecusaEntrada sends an archive entry
 * one of two ways. Entries under the row's own subfolder are refused only when that subfolder's
 * name is protected. A single plain file goes to RecusaNome, and any other entry is refused as
 * outside the module's folder. RecusaEntradaCatalogo applies its own fixed two-name list to the
 * catalog archive.
 */
#include "config/nomes_protegidos.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "platform/arquivos.h"

namespace kova::config {

namespace fs = std::filesystem;

namespace {

// Matched against the normalized name, so each entry must be written in lower case with no
// trailing dot or blank. kPastaParcial comes from the header, and the array's size must equal its
// number of names.
constexpr std::array<const char*, 16> kProtegidos = {
    "renovador",  "renovador.ini", "downloadftp.ini", "proxi.txt",  "renovador.estado", "renovador.trava",
    "kova.ini",   "kova_8",        "esquema",         "tabexe.fdb", "downloadlog",      kPastaParcial,
    "versao.zip", "versao.xml",    "versao.xml_old",  "versao.sig"};

// What the catalog archive may hold: the catalog and, when the maker signs it, its signature.
constexpr std::array<const char*, 2> kEntradasCatalogo = {"versao.xml", "versao.sig"};

// The name as Windows resolves it: trailing blanks and dots do not count.
std::string Normaliza(const std::string& nome) {
  // Lower case first, then the trailing blanks and dots go: "Renovador.INI. " becomes
  // "renovador.ini".
  std::string n = platform::Minusculas(nome);
  while (!n.empty() && (n.back() == ' ' || n.back() == '.')) n.pop_back();
  return n;
}

// Takes any range of C strings; the name is normalized once, before the scan.
bool Contem(const auto& lista, const std::string& nome) {
  const std::string n = Normaliza(nome);
  return std::any_of(lista.begin(), lista.end(), [&](const char* p) { return n == p; });
}

// The name is found in the folder whatever its case. symlink_status keeps a link to a folder from
// counting as a folder, and a failed lookup gives false.
bool PastaExistente(const fs::path& pasta, const std::string& nome) {
  const auto p = platform::ProcuraSemCaixa(pasta, nome);
  std::error_code ec;
  return p && fs::is_directory(fs::symlink_status(*p, ec));
}

std::string Protegido(const std::string& nome) { return "\"" + nome + "\" é um arquivo protegido da instalação"; }

}  // namespace

// Example: " BetaModelos.exe " trims to "BetaModelos.exe", loses its "beta" prefix in any case to
// become "Modelos.exe", and is cut at the first dot to "Modelos". A name with no dot is kept
// whole, because find gives npos and substr then takes everything.
std::string PastaDaLinha(const std::string& nomeLinha) {
  std::string n = platform::Trim(nomeLinha);
  if (platform::Minusculas(n.substr(0, 4)) == "beta") n = platform::Trim(n.substr(4));
  return n.substr(0, n.find('.'));
}

bool NomeProtegido(const std::string& nome) {
  // The running program's own file name is protected as well. When it cannot be found, the empty
  // name matches nothing.
  const std::string proprio = platform::ExecutavelAtual().filename().string();
  return Contem(kProtegidos, nome) || (!proprio.empty() && Normaliza(nome) == Normaliza(proprio));
}

std::string RecusaNome(const fs::path& pasta, const std::string& nome) {
  // Protected names are tested before folders, so a protected name gets the protected text even
  // where a folder of that name exists.
  if (NomeProtegido(nome)) return Protegido(nome);
  if (PastaExistente(pasta, nome)) return "\"" + nome + "\" é uma pasta e não será substituída";
  return "";
}

std::string RecusaEntrada(const fs::path& pasta, const fs::path& entrada, const std::string& nomeLinha, bool ePasta) {
  if (entrada.empty()) return "entrada sem nome";
  const std::string primeiro = entrada.begin()->string();
  // True when the entry has one component: "a.dll" is alone, "modelos/a.dll" is not.
  const bool sozinho = std::next(entrada.begin()) == entrada.end();
  const std::string propria = PastaDaLinha(nomeLinha);
  // Inside the row's subfolder anything may be written unless that folder's own name is protected.
  // A lone file carrying that name falls through to the plain-name check instead.
  if (!propria.empty() && platform::IguaisSemCaixa(primeiro, propria) && !(sozinho && !ePasta))
    return NomeProtegido(primeiro) ? Protegido(primeiro) : "";
  if (sozinho && !ePasta) return RecusaNome(pasta, primeiro);
  // Reached by nested paths and folder entries that are not under the row's subfolder. When the
  // row name gives an empty subfolder, this covers every such entry.
  return "\"" + entrada.generic_string() + "\" está fora da pasta do módulo";
}

std::string RecusaEntradaCatalogo(const fs::path& entrada) {
  // Compared whole, in lower case, with generic separators, and with no trailing-dot stripping:
  // "Versao.XML" passes but "sub/versao.xml" does not.
  const std::string n = platform::Minusculas(entrada.generic_string());
  if (std::any_of(kEntradasCatalogo.begin(), kEntradasCatalogo.end(), [&](const char* p) { return n == p; })) return "";
  return "\"" + entrada.generic_string() + "\" não faz parte do catálogo";
}

}  // namespace kova::config

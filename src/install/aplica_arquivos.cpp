/*
 * Handles the files around each fetch of a download run: names derived from a catalog row,
 * set-aside "_old" copies and their recovery, the partial folder, leftovers of killed runs, and
 * installer flags. Separacao renames each present file to its _old path, recording it first
 * through SeparaCopia, and restores everything on destruction unless Confirma was called.
 * ReparaSeparados and LimpaCopia later settle those records.
 */
#include "install/aplica_arquivos.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>

#include "catalog/nome_remoto.h"
#include "config/nomes_protegidos.h"
#include "install/atualizador.h"
#include "install/estado_instalacao.h"
#include "platform/arquivos.h"
#include "platform/escrita_segura.h"
#include "transfer/cliente_curl.h"

namespace kova::install {

namespace fs = std::filesystem;

namespace {

struct Instalador {
  const char* nome;      // listed name, upper case
  const char* programa;  // program started; empty: never started
};

// Start order: library, table definitions, auxiliary table definitions, two others;
// the database engine installer is noted only.
const std::array<Instalador, 6> kInstaladores = {{{"PACOTES.EXE", "PACOTES.exe"},
                                                  {"ESQUEMA8.EXE", "ESQUEMA8.exe"},
                                                  {"COMPLEM8.EXE", "COMPLEM8.exe"},
                                                  {"RECURSO8.EXE", "RECURSO8.exe"},
                                                  {"INSTALARMODELO.EXE", "INSTALARMODELO.exe"},
                                                  {"MOTORBD.EXE", ""}}};

// `nome` (a plain name or a path relative to `pasta`), its last part found
// without regard to case.
std::optional<fs::path> Procura(const std::string& pasta, const std::string& nome) {
  // Only the last part is searched without regard to case; the folders before it are used exactly
  // as written. Example: nome "lib/A.DLL" looks for a.dll, in any spelling, inside pasta/lib.
  const fs::path rel(nome);
  return platform::ProcuraSemCaixa(fs::path(pasta) / rel.parent_path(), rel.filename().string());
}

bool Existe(const std::string& pasta, const std::string& nome) { return Procura(pasta, nome).has_value(); }

bool Termina(std::string_view s, std::string_view fim) { return s.size() > fim.size() && s.ends_with(fim); }

// A transfer's partial file: "." + name + ".parcial".
bool ParcialDeTransferencia(std::string_view nome) { return nome.starts_with('.') && Termina(nome, ".parcial"); }

// The previous catalog, kept by the check beside the current one.
const char* const kCatalogoAnterior = "versao.xml_old";

// Left by an interrupted unpacking or transfer.
bool Parcial(std::string_view nome) { return Termina(nome, ".kova-parcial") || ParcialDeTransferencia(nome); }

// Empties the partial folder of `pasta` but for the partial transfer files
// (regular files, never links) that `mantem` keeps; the folder goes when empty.
// A link in the folder's place is removed, never followed.
template <typename Mantem>
void LimpaParcial(const std::string& pasta, Mantem mantem) {
  if (pasta.empty()) return;
  const fs::path parcial = fs::path(pasta) / kPastaParcial;
  std::error_code ec;
  // symlink_status does not follow a link, so a link or a plain file standing where the folder
  // should be is removed itself. A missing path fails quietly through ec.
  if (!fs::is_directory(fs::symlink_status(parcial, ec))) {
    fs::remove(parcial, ec);
    return;
  }
  std::vector<fs::path> apagar;
  for (fs::directory_iterator it(parcial, ec), fim; !ec && it != fim; it.increment(ec)) {
    const std::string nome = it->path().filename().string();
    std::error_code e2;
    const bool continuavel = it->is_regular_file(e2) && !it->is_symlink(e2) && ParcialDeTransferencia(nome);
    // Entries are collected first and deleted after the loop, so the directory is not changed
    // while it is being iterated.
    if (!continuavel || !mantem(nome)) apagar.push_back(it->path());
  }
  for (const auto& p : apagar) fs::remove_all(p, ec);
  fs::remove(parcial, ec);  // only when nothing was kept
}

}  // namespace

std::string PreparaPastaParcial(const std::string& pasta) {
  LimpaPastaParcial(pasta);
  return platform::Pasta(pasta).Sub(kPastaParcial, true).caminho().string() + "/";
}

void LimpaPastaParcial(const std::string& pasta) {
  LimpaParcial(pasta, [](const std::string&) { return true; });
}

void LimpaPastaParcial(const std::string& pasta, const std::vector<std::string>& remotos) {
  // A file is kept when its name equals the partial file name that NomeParcial builds for one of
  // the remote names.
  LimpaParcial(pasta, [&](const std::string& nome) {
    return std::any_of(remotos.begin(), remotos.end(),
                       [&](const std::string& r) { return transfer::NomeParcial(r).filename().string() == nome; });
  });
}

void LimpaInterrompido(const std::string& pasta) {
  if (pasta.empty()) return;
  LimpaPastaParcial(pasta);
  try {
    platform::ApagaTemporarios(platform::Pasta(pasta));
  } catch (const std::exception&) {
    return;  // no folder: nothing was left there
  }
  // The name first: a folder of many modules holds few such files.
  std::error_code ec;
  for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
    if (!Parcial(it->path().filename().string())) continue;
    // directory_entry::is_regular_file follows links, so the is_symlink test is what keeps a link
    // to a regular file from being deleted.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    fs::remove(it->path(), ec);
    // Cleared so that a failed removal does not end the loop through its !ec condition.
    ec.clear();
  }
}

void ReparaSeparados(const std::string& pastaPrograma) {
  for (const auto& arquivo : Separados(pastaPrograma)) {
    const fs::path p(arquivo);
    const std::string pasta = p.parent_path().string() + "/";
    const std::string nome = p.filename().string();
    // The file is looked for in any spelling: a catalog unpacked as VERSAO.XML
    // is in place beside versao.xml_old, which stays as the previous catalog.
    if (auto velho = platform::ProcuraSemCaixa(pasta, nome + "_old")) {
      std::error_code ec;
      if (!Existe(pasta, nome))
        RenomeiaSemSubstituir(velho->string(), (fs::path(pasta) / nome).string());
      else if (!platform::IguaisSemCaixa(nome + "_old", kCatalogoAnterior) &&
               fs::is_regular_file(fs::symlink_status(*velho, ec)))
        fs::remove(*velho, ec);
    }
    LiberaSeparado(pastaPrograma, arquivo);
  }
}

void SeparaCopia(const std::string& pastaPrograma, const fs::path& atual, const std::string& velho) {
  // Recorded before the rename, so a run killed between the two leaves a record that
  // ReparaSeparados settles on the next run.
  AnotaSeparado(pastaPrograma, atual.string());
  if (!RenomeiaSemSubstituir(atual.string(), velho)) {
    LiberaSeparado(pastaPrograma, atual.string());
    throw FalhaArquivo("a cópia atual de " + atual.filename().string() + " não pôde ser separada como " +
                       atual.filename().string() + "_old");
  }
}

Separacao::Separacao(std::string pastaPrograma, std::string pasta, const std::vector<std::string>& nomes)
    : pastaPrograma_(std::move(pastaPrograma)), pasta_(std::move(pasta)) {
  for (const auto& n : nomes) {
    auto atual = Procura(pasta_, n);
    std::error_code ec;
    // symlink_status keeps a link to a folder from counting as a folder, so such a link is set
    // aside like a file.
    if (atual && fs::is_directory(fs::symlink_status(*atual, ec))) continue;  // never set aside, never removed
    if (!atual) {
      // An absent name is still recorded, with an empty copy path, so Desfaz removes any new file
      // that arrives under that name.
      copias_.emplace_back(n, "");
      continue;
    }
    const std::string velho = atual->string() + "_old";
    try {
      SeparaCopia(pastaPrograma_, *atual, velho);
    } catch (...) {
      // A constructor that raises never runs the destructor, so the copies already made are
      // restored here before the error goes on. When the rename fails, SeparaCopia has already
      // released that name's record.
      Desfaz();
      throw;
    }
    copias_.emplace_back(n, velho);
  }
}

Separacao::~Separacao() {
  if (!confirmada_) Desfaz();
}

bool Separacao::Separou(const std::string& nome) const {
  return std::any_of(copias_.begin(), copias_.end(),
                     [&](const auto& c) { return !c.second.empty() && platform::IguaisSemCaixa(c.first, nome); });
}

void Separacao::Desfaz() {
  for (const auto& [nome, velho] : copias_) {
    std::error_code ec;
    // Whatever now sits under the name, in any spelling, is removed first, so the rename back does
    // not meet an existing target.
    if (auto novo = Procura(pasta_, nome)) fs::remove(*novo, ec);
    if (velho.empty()) continue;
    // Drops the four characters of "_old": "/p/A.DLL_old" gives "/p/A.DLL".
    const std::string atual = velho.substr(0, velho.size() - 4);
    // The record is released only when the copy is back; otherwise it stays for ReparaSeparados.
    if (RenomeiaSemSubstituir(velho, atual)) LiberaSeparado(pastaPrograma_, atual);
  }
  copias_.clear();
}

bool NomeSeguro(const std::string& nome) {
  // Any ".." substring is refused, not only a whole path part, so "a..b" fails too. The colon
  // rules out drive forms such as "C:x".
  if (platform::Trim(nome).empty() || nome.find("..") != std::string::npos) return false;
  for (unsigned char c : nome)
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

std::string RecusaLinha(const std::string& pasta, const std::string& nomeListado) {
  const std::string nome = platform::Trim(nomeListado);
  if (!NomeSeguro(nome)) return kNomeInvalido + nomeListado + "\"";
  // Three forms are checked in turn, and the first non-empty reason wins: the trimmed name, its
  // plain form, and the remote name built from that plain form.
  for (const std::string& n : {nome, NomePlano(nome), catalog::NomeRemoto(NomePlano(nome))})
    if (const std::string motivo = config::RecusaNome(pasta, n); !motivo.empty()) return "Arquivo ignorado: " + motivo;
  return "";
}

bool EhBeta(const std::string& nome) { return platform::Minusculas(nome.substr(0, 4)) == "beta"; }

std::string NomePlano(const std::string& nome) {
  const std::string t = platform::Trim(nome);
  return EhBeta(t) ? platform::Trim(t.substr(4)) : t;
}

bool RenomeiaSemSubstituir(const std::string& de, const std::string& para) {
  std::error_code ec;
  // symlink_status makes a dangling link count as an existing target, so it is never overwritten.
  if (fs::exists(fs::symlink_status(para, ec))) return false;
  fs::rename(de, para, ec);
  return !ec;
}

bool EhArquivoCompactado(const std::string& nomeRemoto) {
  const std::string m = platform::Maiusculas(nomeRemoto);
  return m.find(".ZIP") != std::string::npos || m.find(".RAR") != std::string::npos ||
         m.find(".7Z") != std::string::npos;
}

std::vector<std::string> NomesDoArquivo(const std::string& nomeListado, const std::string& nomeRemoto) {
  std::vector<std::string> nomes = {platform::Trim(nomeListado)};
  auto junta = [&nomes](const std::string& n) {
    for (const auto& x : nomes)
      if (platform::IguaisSemCaixa(x, n)) return;
    nomes.push_back(n);
  };
  // Example: listed " betaA.exe" with remote "betaPack.zip" gives "betaA.exe", "A.exe" and
  // "Pack.zip". A name equal to an earlier one in any spelling is not added twice.
  if (EhBeta(nomes[0])) junta(NomePlano(nomes[0]));
  if (EhArquivoCompactado(nomeRemoto)) junta(NomePlano(nomeRemoto));
  return nomes;
}

void LimpaCopia(const std::string& pastaPrograma, const std::string& pasta, const std::string& nome) {
  const auto velho = Procura(pasta, nome + "_old");
  if (!velho) return;
  const std::string s = velho->string(), atual = s.substr(0, s.size() - 4);
  std::error_code ec;
  if (Existe(pasta, nome))
    fs::remove(*velho, ec);
  else if (!RenomeiaSemSubstituir(s, atual))
    return;  // kept in the record: the next run's repair tries again
  LiberaSeparado(pastaPrograma, atual);
}

void Instaladores::Anota(const std::string& nomeListado) {
  // Matches whole names only, X or BETA followed by X, after trimming and upper-casing. Noting a
  // name twice changes nothing.
  const std::string nome = platform::Maiusculas(platform::Trim(nomeListado));
  for (std::size_t i = 0; i < kInstaladores.size(); ++i)
    if (nome == kInstaladores[i].nome || nome == std::string("BETA") + kInstaladores[i].nome) flags_[i] = true;
}

std::vector<std::string> Instaladores::Programas() const {
  std::vector<std::string> p;
  for (std::size_t i = 0; i < kInstaladores.size(); ++i)
    if (flags_[i] && *kInstaladores[i].programa) p.push_back(kInstaladores[i].programa);
  return p;
}

std::string Instaladores::Parametros(bool agendado, bool descompactaInstaladores) {
  return agendado || descompactaInstaladores ? " /SILENT /NORESTART" : "";
}

}  // namespace kova::install

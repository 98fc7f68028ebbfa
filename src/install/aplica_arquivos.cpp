#include "install/aplica_arquivos.h"

#include <filesystem>

#include "catalog/nome_remoto.h"
#include "config/nomes_protegidos.h"
#include "install/atualizador.h"
#include "platform/arquivos.h"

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

bool Existe(const std::string& pasta, const std::string& nome) {
  return platform::ProcuraSemCaixa(pasta, nome).has_value();
}

void Apaga(const std::string& pasta, const std::string& nome) {
  if (auto p = platform::ProcuraSemCaixa(pasta, nome)) {
    std::error_code ec;
    fs::remove(*p, ec);
  }
}

void SeparaUm(const std::string& pasta, const std::string& nome) {
  auto atual = platform::ProcuraSemCaixa(pasta, nome);
  if (!atual) return;
  // An older "_old" copy stays; the current file is then left where it is.
  if (Existe(pasta, nome + "_old")) return;
  RenomeiaSemSubstituir(atual->string(), atual->string() + "_old");
}

void LimpaUm(const std::string& pasta, const std::string& nome) {
  if (Existe(pasta, nome)) {
    Apaga(pasta, nome + "_old");
    return;
  }
  if (auto velho = platform::ProcuraSemCaixa(pasta, nome + "_old")) {
    std::string s = velho->string();
    RenomeiaSemSubstituir(s, s.substr(0, s.size() - 4));
  }
}

}  // namespace

bool NomeSeguro(const std::string& nome) {
  if (platform::Trim(nome).empty() || nome.find("..") != std::string::npos) return false;
  for (unsigned char c : nome)
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

std::string RecusaLinha(const std::string& pasta, const std::string& nomeListado) {
  const std::string nome = platform::Trim(nomeListado);
  if (!NomeSeguro(nome)) return kNomeInvalido + nomeListado + "\"";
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
  if (fs::exists(fs::symlink_status(para, ec))) return false;
  fs::rename(de, para, ec);
  return !ec;
}

void SeparaCopia(const std::string& pasta, const std::string& nomeListado) {
  const std::string nome = platform::Trim(nomeListado);
  SeparaUm(pasta, nome);
  if (EhBeta(nome)) SeparaUm(pasta, NomePlano(nome));
}

void LimpaCopias(const std::string& pasta, const std::string& nomeListado) {
  const std::string nome = platform::Trim(nomeListado);
  LimpaUm(pasta, nome);
  if (EhBeta(nome)) LimpaUm(pasta, NomePlano(nome));
}

void Instaladores::Anota(const std::string& nomeListado) {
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

/*
 * Loads and saves the updater's settings. Each (section, key, member) triple from ParaCadaChave
 * goes to an overloaded Le or Grava helper, chosen by the member's type. Reading starts from the
 * struct's built-in values, and each one is passed as the fallback, so a missing key keeps its
 * default. The file's location comes from an environment variable or the system layout.
 * RecusaComoAdministrador uses that same location to check that, under administrator rights, no
 * other account can change the program or its settings.
 */
#include "config/renovador.h"

#include <algorithm>
#include <vector>

#include "config/instalacao.h"
#include "platform/arquivos.h"
#include "platform/escrita_segura.h"
#include "platform/ini_file.h"
#include "platform/protecao.h"

namespace kova::config {

namespace {

// The member's current value is the reader's default, so a missing key leaves it as it was.
void Le(const platform::IniFile& ini, const char* secao, const char* chave, std::string& v) {
  v = ini.ReadString(secao, chave, v);
}

void Le(const platform::IniFile& ini, const char* secao, const char* chave, int& v) {
  v = ini.ReadInteger(secao, chave, v);
}

void Le(const platform::IniFile& ini, const char* secao, const char* chave, bool& v) {
  v = ini.ReadBool(secao, chave, v);
}

void Grava(platform::IniFile& ini, const char* secao, const char* chave, const std::string& v) {
  ini.WriteString(secao, chave, v);
}

void Grava(platform::IniFile& ini, const char* secao, const char* chave, int v) { ini.WriteInteger(secao, chave, v); }

void Grava(platform::IniFile& ini, const char* secao, const char* chave, bool v) { ini.WriteBool(secao, chave, v); }

}  // namespace

Renovador CarregaRenovador(const std::filesystem::path& arquivo) {
  const platform::IniFile ini(arquivo);
  Renovador r;
  // The generic lambda lets overload resolution pick the string, int or bool reader for each
  // member.
  ParaCadaChave(r, [&ini](const char* secao, const char* chave, auto& v) { Le(ini, secao, chave, v); });
  // Every URL is built as base + path.
  for (auto* s : {&r.SERVIDOR1, &r.SERVIDOR2})
    if (!s->HTTP.empty() && s->HTTP.back() != '/') s->HTTP += '/';
  return r;
}

std::filesystem::path ArquivoRenovador(const platform::Ambiente& ambiente) {
  // An empty variable counts as unset and falls back to the layout's path.
  if (auto p = ambiente.variavel("KOVA_RENOVADOR_INI"); p && !p->empty()) return *p;
  return DisposicaoDoSistema().renovadorIni;
}

Renovador CarregaRenovador(const platform::Ambiente& ambiente) { return CarregaRenovador(ArquivoRenovador(ambiente)); }

std::optional<std::string> RecusaComoAdministrador(const platform::Ambiente& ambiente) {
  // Without administrator rights nothing is checked and nothing is refused.
  if (!platform::ComDireitosDeAdministrador()) return std::nullopt;
  // programa may be empty when the executable cannot be located; that becomes a reason of its own
  // below.
  const std::filesystem::path programa = platform::ExecutavelAtual(), ini = ArquivoRenovador(ambiente);
  std::vector<std::filesystem::path> caminhos;
  const auto inclui = [&caminhos](const std::filesystem::path& p) {
    // The linear search keeps the order and drops a path listed twice, as when the ini sits beside
    // the program.
    if (std::find(caminhos.begin(), caminhos.end(), p) == caminhos.end()) caminhos.push_back(p);
  };
  for (const auto& p : {programa, programa.parent_path(), ini, ini.parent_path()}) inclui(p);
  // A link there is followed when the file is read: the folder it leads to counts too.
  std::error_code ec;
  // canonical follows every link. When it fails, for example because the file does not exist, only
  // the paths as given are checked.
  if (const auto destino = std::filesystem::canonical(ini, ec); !ec) inclui(destino.parent_path());
  std::string motivos = programa.empty() ? "\nO arquivo do programa em execução não pôde ser localizado." : "";
  for (const auto& p : caminhos)
    if (auto motivo = platform::AlteravelPorOutraConta(p)) motivos += "\n" + *motivo;
  // With no reason found, every path is changeable by administrators alone, and the run goes on.
  if (motivos.empty()) return std::nullopt;
  return "O atualizador roda com direitos de administrador e não continua: outras contas podem alterar o "
         "programa ou as suas configurações." +
         motivos;
}

void GravaRenovador(const std::filesystem::path& arquivo, const Renovador& r) {
  platform::IniFile ini(arquivo, platform::kModoPrivado);  // it holds passwords
  // Writes each member of r, defaults included, so the file ends up with every section and key.
  ParaCadaChave(r, [&ini](const char* secao, const char* chave, const auto& v) { Grava(ini, secao, chave, v); });
}

}  // namespace kova::config

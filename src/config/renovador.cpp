#include "config/renovador.h"

#include "config/instalacao.h"
#include "platform/arquivos.h"
#include "platform/escrita_segura.h"
#include "platform/ini_file.h"

namespace kova::config {

namespace {

void Le(const platform::IniFile& ini, const char* secao, const char* chave, std::string& v) {
  v = ini.ReadString(secao, chave, v);
}

void Le(const platform::IniFile& ini, const char* secao, const char* chave, int& v) {
  v = ini.ReadInteger(secao, chave, v);
}

void Grava(platform::IniFile& ini, const char* secao, const char* chave, const std::string& v) {
  ini.WriteString(secao, chave, v);
}

void Grava(platform::IniFile& ini, const char* secao, const char* chave, int v) { ini.WriteInteger(secao, chave, v); }

}  // namespace

Renovador CarregaRenovador(const std::filesystem::path& arquivo) {
  const platform::IniFile ini(arquivo);
  Renovador r;
  ParaCadaChave(r, [&ini](const char* secao, const char* chave, auto& v) { Le(ini, secao, chave, v); });
  // Every URL is built as base + path.
  for (auto* s : {&r.SERVIDOR1, &r.SERVIDOR2})
    if (!s->HTTP.empty() && s->HTTP.back() != '/') s->HTTP += '/';
  return r;
}

Renovador CarregaRenovador(const platform::Ambiente& ambiente) {
  if (auto p = ambiente.variavel("KOVA_RENOVADOR_INI"); p && !p->empty()) return CarregaRenovador(*p);
  return CarregaRenovador(DisposicaoDoSistema().renovadorIni);
}

void GravaRenovador(const std::filesystem::path& arquivo, const Renovador& r) {
  platform::IniFile ini(arquivo, platform::kModoPrivado);  // it holds passwords
  ParaCadaChave(r, [&ini](const char* secao, const char* chave, const auto& v) { Grava(ini, secao, chave, v); });
}

}  // namespace kova::config

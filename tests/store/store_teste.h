#pragma once
// Shared pieces of the store tests: a fixture with an embedded TB folder, the
// suite folder and a Tdm context, and read-back helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/erro.h"
#include "fake_ui.h"
#include "platform/ambiente.h"
#include "store/base_dados.h"
#include "store/firebird.h"
#include "store_firebird.h"
#include "temp_dir.h"

namespace kova::testes {

inline std::string Texto(const store::fb::Valor& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
  return "";
}

// Every row of a query as text columns.
inline std::vector<std::vector<store::fb::Valor>> Linhas(store::fb::Anexo& a, const std::string& sql,
                                                         const std::vector<store::fb::Valor>& p = {}) {
  store::fb::Transacao t(a);
  store::fb::Comando c(t, sql);
  c.executa(p);
  std::vector<std::vector<store::fb::Valor>> r;
  while (c.proxima()) {
    std::vector<store::fb::Valor> l;
    for (std::size_t i = 0; i < c.colunas(); ++i) l.push_back(c.valor(i));
    r.push_back(l);
  }
  return r;
}

inline void Executa(store::fb::Anexo& a, const std::string& sql, const std::vector<store::fb::Valor>& p = {}) {
  store::fb::Transacao t(a);
  store::fb::Comando c(t, sql);
  c.executa(p);
  t.commit();
}

class StoreTeste : public ::testing::Test {
 protected:
  void SetUp() override { PreparaFirebirdEmbutido(); }

  std::string pastaTB() const { return dir.comBarra() + "tb/"; }
  std::string pastaSuite() const { return dir.comBarra() + "kova/"; }
  std::string banco() const { return pastaTB() + "TABEXE.FDB"; }

  store::ContextoTdm contexto() {
    std::filesystem::create_directories(pastaTB());
    std::filesystem::create_directories(pastaSuite());
    store::ContextoTdm c;
    c.caminhoTB = [this] { return pastaTB(); };
    c.pastaPrograma = dir.comBarra() + "prog/";
    c.ambiente = &ambiente;
    c.ui = &ui;
    c.banco.ServidorLocal = "";  // the embedded engine, even with a server on this machine
    return c;
  }

  store::fb::Anexo abre(const std::string& charset = "UTF8") {
    store::fb::ParametrosConexao p;
    p.banco = banco();
    p.usuario = "SYSDBA";
    p.charset = charset;
    return store::fb::Anexo::conecta(p);
  }

  PastaTemp dir;
  FakeUI ui;
  platform::AmbienteFixo ambiente;
};

}  // namespace kova::testes

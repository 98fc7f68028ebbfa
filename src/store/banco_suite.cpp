/*
 * Reads, for the dataset error handler, the suite database's CONTAS parameters RECEITA_DETALHE and
 * CTA_PAG_DESCO from CONFIG_KOVA and the block fields of CADCLI's first row. Each read opens its
 * own connection through conecta, which evaluates the path at that moment, and does its selects in
 * one transaction.
 */
#include "store/banco_suite.h"

#include "platform/arquivos.h"

namespace kova::store {

using platform::Trim;

namespace {

std::string TextoDe(const fb::Valor& v) {
  // A null or numeric value gives an empty string.
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return "";
}

// VALOR of the first row of CONFIG_KOVA for the CONTAS parameter, trimmed.
std::string ParametroContas(fb::Transacao& t, const std::string& parametro) {
  fb::Comando c(t, "SELECT A.* FROM CONFIG_KOVA A WHERE A.modulo = 'CONTAS' AND A.parametro = ?");
  c.executa({parametro});
  // A parameter without a row gives an empty string.
  return c.proxima() ? Trim(TextoDe(c.valor("VALOR"))) : std::string();
}

}  // namespace

fb::Anexo BancoSuiteFirebird::conecta() const {
  fb::ParametrosConexao p;
  p.banco = caminho_();
  p.usuario = banco_.Usuario;
  p.senha = banco_.Senha;
  p.charset = "";
  p.dialeto = 3;
  return fb::Anexo::conecta(p);
}

std::pair<std::string, std::string> BancoSuiteFirebird::parametrosDesconto() {
  fb::Anexo a = conecta();
  fb::Transacao t(a);
  std::string p1 = ParametroContas(t, "RECEITA_DETALHE");
  std::string p2 = ParametroContas(t, "CTA_PAG_DESCO");
  return {p1, p2};
}

errors::BloqueioBanco BancoSuiteFirebird::bloqueio() {
  fb::Anexo a = conecta();
  fb::Transacao t(a);
  fb::Comando c(t, "SELECT BLOQBANCO, BLOQNOME, BLOQMSG FROM CADCLI");
  c.executa();
  errors::BloqueioBanco b;
  // Without a CADCLI row, b stays default-constructed.
  if (c.proxima()) {
    b.BLOQBANCO = TextoDe(c.valor(0));
    b.BLOQNOME = TextoDe(c.valor(1));
    b.BLOQMSG = TextoDe(c.valor(2));
  }
  return b;
}

}  // namespace kova::store

/*
 * Translates Firebird client status codes into Portuguese texts through a fixed table that is
 * built once, on first use. Each entry says whether the error's own message is appended. A code
 * absent from the table yields an empty optional, so the caller can pick its own text. The
 * exception overload sends an ErroFirebird's status code and what() to the same lookup.
 */
#include "errors/traduz_erro_ib.h"

#include <map>

namespace kova::errors {

namespace {

// One table entry: the fixed text, and whether the caller's message is appended to it.
struct Texto {
  const char* texto;
  bool comMensagem;  // the error's message follows the text
};

// A function-local static, so the map is built on the first call and every later call returns the
// same object. Since C++11, initialisation of such a static is thread-safe.
const std::map<long, Texto>& Tabela() {
  static const std::map<long, Texto> t = {
      {335544321, {"Expressão numérica inválida ou string truncada. Contate Suporte", false}},
      {335544324, {"Endereço inválido para o Banco de dados. Conexão não está Ativa", true}},
      {335544346, {"Tabelas de Sistema Corrompidas", false}},
      {335544363, {"Operação inválida. Transação inválida ou Nula. Reinicie o Computador ", false}},
      {335544375,
       {"O Serviço do Interbase está desligado.\rCausas prováveis:\r(*) O Interbase Server não foi instalado\r"
        "(*) O Interbase Server foi desinstalado do Servidor\r(*) O Serviço do Interbase Server não está sendo "
        "ativado na inicalização do Windows\rdigite CTRL+ALT+DEL Verifique se o serviço INTERBASE SERVER está ativo",
        false}},
      {335544402, {"Internal ERROR. ", true}},
      {335544404,
       {"Foi detectada uma corrupção no Banco de Dados.\rAnote o módulo do sistema que estava em uso.\r"
        "Entre em contato com o Suporte da Quintara (suporte@quintara.com.br).",
        false}},
      {335544415, {"Internal ERROR. ", true}},
      {335544451,
       {"A atualização atual conflita com outro processo na rede\rO Registro pode estar sendo atualizado por outro "
        "Usuário",
        false}},
      {335544466,
       {"Este registro não pode ser excluído porque\rExistem outros que dependem dele e que não foram excluídos",
        false}},
      {335544472, {"Você não tem Acesso ao Banco de Dados. Erro de Acesso, contate o Administrador", true}},
      {335544517, {"Exceção encontrata no banco de dados. ", true}},
      {335544531, {"Voce não pode entrar com um Registro NULO.", false}},
      {335544665, {"Chave Primária já existente. Regitro não pode ser duplicado", false}},
      {335544676, {"Falta de Memória no Servidor Interbase", false}},
      {335544706, {"O Nome do Servidor não foi Encontrado ", true}},
      {335544721, {"O servidor de rede selecionado no SetupServer não foi encontrado ", true}},
      {335544722, {"Erro na Conexão de Rede Local ", true}},
      {335544726, {"Erro Lendo dados da Conexão. Contate o Adminstrador da Rede", false}},
      {335544741,
       {"Base de Dados está fora do ar. Favor entrar\rem contato com o responsável pela rede na \rlocalidade "
        "selecionada ou tente mais tarde.",
        false}},
      {335544751, {"O Protocolo de Rede informado na Conexão com o servidor Interbase é Inválido", false}},
      {335544753, {"Usuário Já Existente no Interbase", false}},
      {335544754, {"Erro Adicionando Usuário", false}},
      {335544755, {"Erro Modificando dados do Usuário", false}},
      {335544756, {"Erro deletando Usuário do Servidor Interbase", false}},
  };
  return t;
}

}  // namespace

// The code is looked up once with find. An unlisted code returns before any string is built, and a
// listed one has its text copied into a new string before anything is appended.
std::optional<std::string> TraduzErroIB(long codigo, const std::string& mensagem) {
  auto it = Tabela().find(codigo);
  if (it == Tabela().end()) return std::nullopt;
  std::string texto = it->second.texto;
  // Appended with no separator, so the only spacing is whatever the table text ends with.
  if (it->second.comMensagem) texto += mensagem;
  return texto;
}

std::optional<std::string> TraduzErroIB(const ErroFirebird& e) { return TraduzErroIB(e.codigo(), e.what()); }

}  // namespace kova::errors

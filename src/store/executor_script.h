#pragma once
// Runner of SQL scripts in the interactive-SQL dialect: statements end with
// ";" or the terminator set by SET TERM; SET SQL DIALECT, SET NAMES,
// SET CLIENTLIB, CREATE DATABASE (creates the file and goes on in it),
// COMMIT [WORK], ROLLBACK [WORK], DDL and DML. A failing statement is
// reported through `aoErro` and counted; the script goes on with the next.
// Text reaches the server exactly as written (no macro substitution).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/firebird.h"

namespace kova::store {

// One statement of a script with its terminator removed.
std::vector<std::string> DivideScript(const std::string& script);

class ExecutorScript {
 public:
  // `servidor` ("host/port" or empty for the local engine) is put in front of
  // the path of a CREATE DATABASE.
  ExecutorScript(fb::Conexao& conexao, std::string servidor);

  std::function<void(const std::string&)> aoErro;
  std::function<void()> aposComando;  // after each statement, whatever its result
  bool autoCommit = true;

  // Runs every statement; opens the connection when a statement needs it.
  void executa(const std::string& script);
  int erros() const { return erros_; }
  const std::string& bibliotecaCliente() const { return clientLib_; }

  // Explicit transaction around the whole run (usaTransaction).
  void iniciaTransacao();
  bool transacaoAtiva() const { return tr_ != nullptr; }
  void commit();
  void rollback();  // never raises

 private:
  void comando(const std::string& sql);
  void criaBanco(const std::string& sql);
  void executaNoServidor(const std::string& sql);
  fb::Transacao& transacao();

  fb::Conexao& conexao_;
  std::string servidor_;
  std::unique_ptr<fb::Transacao> tr_;
  bool explicita_ = false;
  int erros_ = 0;
  std::string clientLib_;
};

}  // namespace kova::store

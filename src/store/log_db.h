#pragma once
// TLogDB / ILogDB: the suite's database activity log. It describes the
// connection to the database and switches its log on and off through the
// stored procedure SET_CONTEXTO of the suite's databases.
#include <memory>
#include <optional>
#include <string>

#include "config/pasta_configuracao.h"
#include "store/firebird.h"

namespace kova::store {

// "name (address)" when both are known, else whichever is known.
std::string ComputadorComEndereco(const std::string& nome, const std::string& endereco);
// The user name as a buffer of 20 characters receives it: names of up to 19
// characters, "Unknown" for a longer or unknown one.
std::string UsuarioSO(const std::optional<std::string>& nome);

class ILogDB {
 public:
  virtual ~ILogDB() = default;
  virtual void iniciaLog() = 0;
  virtual std::shared_ptr<ILogDB> logLigado() = 0;
  virtual std::shared_ptr<ILogDB> logDesligado() = 0;
};

class TLogDB : public ILogDB, public std::enable_shared_from_this<TLogDB> {
 public:
  // Instances come only from here (shared ownership stands in for the
  // reference-counted interface). Opens a closed connection and starts its log.
  // `local` finds KOVA.INI (null: the running program's).
  static std::shared_ptr<ILogDB> GetInstance(fb::Conexao* conexao, const config::Local* local = nullptr);

  void iniciaLog() override;
  std::shared_ptr<ILogDB> logLigado() override;
  std::shared_ptr<ILogDB> logDesligado() override;

 private:
  TLogDB(fb::Conexao& c, config::Local l) : conexao_(c), local_(std::move(l)) {}
  void contexto(const std::string& variavel, const std::string& valor);

  fb::Conexao& conexao_;
  config::Local local_;
};

}  // namespace kova::store

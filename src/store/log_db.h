#pragma once
// TLogDB / ILogDB: the suite's database activity log. It describes the
// connection to the database and switches its log on and off through the
// stored procedure SET_CONTEXTO of the suite's databases.
#include <functional>
#include <memory>
#include <string>

#include "store/firebird.h"

namespace kova::store {

// What iniciaLog tells the database about this process.
struct SessaoLog {
  std::string web = "N";
  std::string caminhoProcesso;
  std::string nomeProcesso;
  std::string versaoProcesso = "0.0.0.0";
  std::string computador;
  std::string tipoCnx = "TERMINAL";
  std::string usuarioSO = "Unknown";
  std::string conectadoFB;
};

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
  static std::shared_ptr<ILogDB> GetInstance(fb::Conexao* conexao, const std::function<SessaoLog()>& sessao = {});

  void iniciaLog() override;
  std::shared_ptr<ILogDB> logLigado() override;
  std::shared_ptr<ILogDB> logDesligado() override;

 private:
  TLogDB(fb::Conexao& c, std::function<SessaoLog()> s) : conexao_(c), sessao_(std::move(s)) {}
  void contexto(const std::string& variavel, const std::string& valor);

  fb::Conexao& conexao_;
  std::function<SessaoLog()> sessao_;
};

}  // namespace kova::store

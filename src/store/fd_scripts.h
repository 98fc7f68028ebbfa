#pragma once
// TFDScripts: the suite's Firebird utility class. One set of connection
// settings and, built from them, its own connection, the script runner and
// the server's services (user list, adding a user, server version).
#include <functional>
#include <string>

#include "platform/cliente_firebird.h"
#include "store/firebird.h"
#include "store/local_banco.h"

namespace kova::store {

// The client library this build loads (beside the program, or the system's).
inline constexpr const char* kBibliotecaCliente = platform::kArquivoClienteFirebird;

struct TParamsConfig {
  std::string Server_Port_Database;  // a path, host:path or host/port:path
  std::string User_Name;
  std::string Password;
  std::string ClientLib;
  std::string PageSize = "8192";
  std::string DefaultCharacter = "WIN1252";
  std::string Default_User_Name = "SYSDBA";
  std::string Default_Password;  // the administrator's password, from renovador.ini
};

class TFDScripts {
 public:
  // `pastaPrograma`: the program's folder, with its trailing separator.
  explicit TFDScripts(std::string pastaPrograma);

  TParamsConfig _paramsConfig;
  std::function<void()> aposComando;  // after each statement execScripts runs

  void setParamsConfig();
  void configCnx(bool separado);
  bool verifFD_addUsrDB();
  bool testCnx(bool vMsgError);
  bool execScripts(const std::string& _sqls, int _nroScript, bool usaTransaction, bool logLigado);
  std::string getVrsFD();  // the server's version text (information service)

  const std::string& pDatabase() const { return vDatabase; }
  std::string pErrorScriptExec;
  const std::string& servidor() const { return vServer; }
  const std::string& porta() const { return vPort; }
  const std::string& bibliotecaCliente() const { return FClientLib; }
  // The location is a plain path: the embedded engine opens it, no server is involved.
  bool embutido() const { return !FComServidor; }
  fb::Conexao& conexao() { return _FDConnection; }

 private:
  std::string servidorServicos() const;
  void anotaErro(const std::string& mensagem);

  std::string FPastaPrograma;
  std::string vServer = "localhost";
  std::string vPort = "3050";
  std::string vDatabase;
  bool FComServidor = false;
  int FNroScriptExec = -1;
  std::string FScript;
  std::string FClientLib;
  bool FAutoCommit = true;
  fb::Conexao _FDConnection;
};

}  // namespace kova::store

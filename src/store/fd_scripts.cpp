/*
 * Holds the suite's database settings in _paramsConfig and turns them into the connection
 * parameters of _FDConnection, the server name used for services and the client library path.
 * setParamsConfig has to run again after _paramsConfig changes. configCnx then chooses between the
 * location as written and one rebuilt as host/port:path. execScripts runs a script through
 * ExecutorScript on the same connection and collects its failures in pErrorScriptExec, while
 * verifFD_addUsrDB and getVrsFD work through fb::Servico.
 */
#include "store/fd_scripts.h"

#include <algorithm>
#include <filesystem>

#include "errors/erro.h"
#include "platform/arquivos.h"
#include "store/executor_script.h"
#include "store/log_db.h"

namespace kova::store {

using platform::Maiusculas;
using platform::Minusculas;
using platform::Trim;

TFDScripts::TFDScripts(std::string pastaPrograma) : FPastaPrograma(std::move(pastaPrograma)) {
  // Set before setParamsConfig so that the first resolution starts from the library beside the
  // program.
  _paramsConfig.ClientLib = FPastaPrograma + kBibliotecaCliente;
  setParamsConfig();
}

void TFDScripts::setParamsConfig() {
  const LocalBanco l = DivideLocal(_paramsConfig.Server_Port_Database);
  // A blank location leaves FComServidor, the path and the "localhost"/"3050" defaults as they
  // were.
  if (!Trim(_paramsConfig.Server_Port_Database).empty()) {
    FComServidor = l.comServidor;
    vDatabase = l.caminho;
    if (l.comServidor) {
      vServer = l.servidor;
      vPort = l.porta;
    }
  }
  std::string lib = Trim(_paramsConfig.ClientLib);
  if (lib.empty()) lib = FPastaPrograma + kBibliotecaCliente;
  // A bare file name is looked for in the program folder. A path whose file is missing, or whose
  // file name differs from kBibliotecaCliente ignoring case, falls back to the program folder's
  // library.
  if (std::filesystem::path(lib).parent_path().empty()) lib = FPastaPrograma + lib;
  if (!platform::ArquivoExiste(lib) || Minusculas(std::filesystem::path(lib).filename().string()) != kBibliotecaCliente)
    lib = FPastaPrograma + kBibliotecaCliente;
  FClientLib = lib;
  configCnx(false);
}

void TFDScripts::configCnx(bool separado) {
  // Disconnecting first makes the new parameters apply at the next connect.
  _FDConnection.desconecta();
  fb::ParametrosConexao& p = _FDConnection.parametros;
  if (separado) {
    // A location that named a server (localhost included) stays on that server,
    // so that the files it creates belong to the server.
    p.banco = FComServidor ? Trim(vServer) + "/" + Trim(vPort) + ":" + Trim(vDatabase) : Trim(vDatabase);
  } else {
    p.banco = Trim(_paramsConfig.Server_Port_Database);
  }
  p.usuario = _paramsConfig.User_Name;
  p.senha = _paramsConfig.Password;
  p.charset = Trim(_paramsConfig.DefaultCharacter);
  p.dialeto = 3;
  // configCnx turns auto-commit back on; execScripts may turn it off afterwards.
  FAutoCommit = true;
}

std::string TFDScripts::servidorServicos() const {
  // An empty result makes fb::Servico attach to the local services manager.
  if (Trim(vServer).empty()) return "";
  return Trim(vServer) + "/" + Trim(vPort);
}

bool TFDScripts::verifFD_addUsrDB() {
  fb::Servico s(servidorServicos(), _paramsConfig.Default_User_Name, _paramsConfig.Default_Password);
  const std::vector<std::string> usuarios = s.usuarios();
  // An empty list is reported as false, and nothing is added.
  if (usuarios.empty()) return false;
  const std::string procurado = Maiusculas(Trim(_paramsConfig.User_Name));
  const bool existe = std::any_of(usuarios.begin(), usuarios.end(),
                                  [&](const std::string& u) { return Maiusculas(Trim(u)) == procurado; });
  // Names are compared trimmed and in upper case, so "abc " matches "ABC". The result is true
  // whether the account already existed or was added, and a failure of the service itself throws.
  if (!existe) s.adicionaUsuario(_paramsConfig.User_Name, _paramsConfig.Password);
  return true;
}

bool TFDScripts::testCnx(bool vMsgError) {
  try {
    _FDConnection.desconecta();
    _FDConnection.conecta();
    return true;
  } catch (const std::exception&) {
    _FDConnection.desconecta();
    // The connection is always closed after a failure. With vMsgError set, the error goes on to
    // the caller.
    if (vMsgError) throw;
    return false;
  }
}

std::string TFDScripts::getVrsFD() {
  // Uses the suite's account, not the administrator's.
  fb::Servico s(servidorServicos(), _paramsConfig.User_Name, _paramsConfig.Password);
  return s.versaoServidor();
}

void TFDScripts::anotaErro(const std::string& mensagem) {
  if (Trim(mensagem).empty()) return;
  // Messages are joined with "\r", and blank ones are dropped.
  if (!pErrorScriptExec.empty()) pErrorScriptExec += "\r";
  pErrorScriptExec += mensagem;
}

bool TFDScripts::execScripts(const std::string& _sqls, int _nroScript, bool usaTransaction, bool logLigado) {
  if (Trim(_sqls).empty()) return true;
  // runner lives outside the try so that the catch can still roll back its transaction.
  ExecutorScript runner(_FDConnection, FComServidor ? servidorServicos() : "");
  try {
    FNroScriptExec = _nroScript;
    FScript = _sqls;
    pErrorScriptExec.clear();
    // configCnx(true) also turns FAutoCommit back on, so it must run before the scan below.
    configCnx(true);
    const std::string maiusculas = Maiusculas(_sqls);
    // The scan is plain text over the whole script: any "COMMIT;" or "COMMIT WORK;", even inside a
    // comment, leaves commits to the script.
    if (maiusculas.find("COMMIT WORK;") != std::string::npos || maiusculas.find("COMMIT;") != std::string::npos)
      FAutoCommit = false;
    if (!logLigado) {
      try {
        TLogDB::GetInstance(&_FDConnection)->logDesligado();
      } catch (const std::exception&) {
        // databases without SET_CONTEXTO (the update store) cannot switch it
      }
    }
    runner.autoCommit = FAutoCommit;
    runner.aoErro = [this](const std::string& m) { anotaErro(m); };
    runner.aposComando = aposComando;
    // The explicit transaction also opens the connection before the first statement.
    if (usaTransaction && !runner.transacaoAtiva()) runner.iniciaTransacao();
    runner.executa(FScript);
    if (usaTransaction && runner.transacaoAtiva()) {
      // Any failed statement throws here, so the catch rolls back the whole script and returns
      // false. Without usaTransaction the call returns true even when statements failed, and their
      // messages stay in pErrorScriptExec.
      if (runner.erros() > 0) throw errors::ErroBanco("Erro script " + std::to_string(FNroScriptExec));
      runner.commit();
    }
    configCnx(false);
    return true;
  } catch (const std::exception& e) {
    anotaErro(Trim(e.what()));
    if (usaTransaction) runner.rollback();
    return false;
  }
}

}  // namespace kova::store

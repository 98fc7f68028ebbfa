#include "store/log_db.h"

#include <fstream>

#include "errors/erro.h"
#include "platform/ambiente.h"
#include "platform/arquivos.h"
#include "store/fd_scripts.h"
#include "versao.h"

namespace kova::store {

using platform::Trim;

namespace {

// What the process can tell about itself without a configuration.
SessaoLog SessaoDoProcesso(fb::Conexao& c) {
  SessaoLog s;
  const std::filesystem::path exe = platform::ExecutavelAtual();
  s.caminhoProcesso = exe.string();
  s.nomeProcesso = exe.filename().string();
  const std::string nome = platform::Maiusculas(s.nomeProcesso);
  s.web = nome.find(".DLL") != std::string::npos || s.caminhoProcesso.find("\\\\") != std::string::npos ? "S" : "N";
  s.versaoProcesso = kova::kVersaoProjeto;
  std::ifstream host("/proc/sys/kernel/hostname");
  std::getline(host, s.computador);
  platform::AmbienteSistema amb;
  std::string usuario = amb.variavel("USER").value_or(amb.variavel("LOGNAME").value_or(""));
  s.usuarioSO = usuario.empty() ? "Unknown" : usuario.substr(0, 19);
  TFDScripts temp(platform::PastaExecutavel());
  temp._paramsConfig.Server_Port_Database = c.parametros.banco;
  temp._paramsConfig.User_Name = c.parametros.usuario;
  temp._paramsConfig.Password = c.parametros.senha;
  temp.setParamsConfig();
  s.conectadoFB = temp.getVrsFD();
  return s;
}

}  // namespace

std::shared_ptr<ILogDB> TLogDB::GetInstance(fb::Conexao* conexao, const std::function<SessaoLog()>& sessao) {
  if (conexao == nullptr) throw errors::ErroBanco("Obrigado informar a conexão!!!");
  std::shared_ptr<TLogDB> log(new TLogDB(*conexao, sessao));
  if (conexao->conectada()) return log;
  conexao->conecta();
  log->iniciaLog();
  return log;
}

void TLogDB::contexto(const std::string& variavel, const std::string& valor) {
  fb::Transacao t(conexao_.anexo());
  fb::Comando c(t, "EXECUTE PROCEDURE SET_CONTEXTO(?, ?)");
  c.executa({variavel, Trim(valor)});
  t.commit();
}

void TLogDB::iniciaLog() {
  const SessaoLog s = sessao_ ? sessao_() : SessaoDoProcesso(conexao_);
  contexto("SESSION_WEB", s.web);
  contexto("SESSION_PROCESSO_CAM", s.caminhoProcesso);
  contexto("SESSION_PROCESSO_NOME", s.nomeProcesso);
  contexto("SESSION_PROCESSO_VRS", s.versaoProcesso);
  contexto("SESSION_COMPUTADOR", s.computador);
  contexto("SESSION_TIPOCNX", s.tipoCnx);
  contexto("SESSION_USER_SO", s.usuarioSO);
  contexto("SESSION_CONECTADO_FB", s.conectadoFB);
}

std::shared_ptr<ILogDB> TLogDB::logLigado() {
  contexto("SESSION_LOG", "S");
  return shared_from_this();
}

std::shared_ptr<ILogDB> TLogDB::logDesligado() {
  contexto("SESSION_LOG", "N");
  return shared_from_this();
}

}  // namespace kova::store

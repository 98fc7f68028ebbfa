/*
 * Describes the running process to the database's session context and switches the database log on
 * or off. GetInstance wraps a caller's connection; only when that connection was closed does it
 * open it and run iniciaLog. iniciaLog gathers the executable, computer, OS user and the KOVA.INI
 * connection type, and stores each value through SET_CONTEXTO. The server version is stored last.
 * TLogDB keeps a reference to the Conexao, so the connection must outlive every shared_ptr handed
 * out.
 */
#include "store/log_db.h"

#include <algorithm>

#include "errors/erro.h"
#include "platform/ambiente.h"
#include "platform/arquivos.h"
#include "platform/ini_file.h"
#include "platform/rede.h"
#include "store/fd_scripts.h"
#include "versao.h"

namespace kova::store {

using platform::Trim;

namespace {

// What iniciaLog tells the database about this process before it reads the
// server's version.
struct SessaoLog {
  std::string web = "N";
  std::string caminhoProcesso;
  std::string nomeProcesso;
  std::string versaoProcesso = "0.0.0.0";
  std::string computador;
  std::string tipoCnx = "TERMINAL";
  std::string usuarioSO = "Unknown";
};

SessaoLog SessaoDoProcesso(const config::Local& local) {
  SessaoLog s;
  const std::filesystem::path exe = platform::ExecutavelAtual();
  s.caminhoProcesso = exe.string();
  s.nomeProcesso = exe.filename().string();
  const std::string nome = platform::Maiusculas(s.nomeProcesso);
  // "S" when the upper-cased file name contains ".DLL", or the path holds two backslashes in a
  // row, as a UNC path does.
  s.web = nome.find(".DLL") != std::string::npos || s.caminhoProcesso.find("\\\\") != std::string::npos ? "S" : "N";
  s.versaoProcesso = kova::kVersaoProjeto;
  const std::string computador = platform::NomeDoComputador();
  const std::vector<std::string> enderecos = platform::EnderecosIPv4(computador);
  // With several IPv4 addresses the last one is used; with none, only the name remains.
  s.computador = ComputadorComEndereco(computador, enderecos.empty() ? "" : enderecos.back());
  // The [KOVA] Tipo key of KOVA.INI, "TERMINAL" when it is absent.
  s.tipoCnx = platform::IniFile(config::ArquivoKovaIni(local)).ReadString("KOVA", "Tipo", "TERMINAL");
  s.usuarioSO = UsuarioSO(platform::UsuarioDoProcesso());
  return s;
}

// Through the information service of a utility object on the same location and login.
std::string VersaoDoServidor(const fb::Conexao& c) {
  TFDScripts temp(platform::PastaExecutavel());
  temp._paramsConfig.Server_Port_Database = c.parametros.banco;
  temp._paramsConfig.User_Name = c.parametros.usuario;
  temp._paramsConfig.Password = c.parametros.senha;
  temp.setParamsConfig();
  return temp.getVrsFD();
}

}  // namespace

std::string ComputadorComEndereco(const std::string& nome, const std::string& endereco) {
  if (nome.empty() || endereco.empty()) return nome + endereco;
  return nome + " (" + endereco + ")";
}

std::string UsuarioSO(const std::optional<std::string>& nome) {
  constexpr std::ptrdiff_t kCaracteresMaximos = 19;
  if (!nome || nome->empty()) return "Unknown";
  // characters, not bytes: UTF-8 continuation bytes do not count
  const auto caracteres =
      std::count_if(nome->begin(), nome->end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  // A name of 19 characters is kept; one of 20 becomes "Unknown".
  return caracteres > kCaracteresMaximos ? "Unknown" : *nome;
}

std::shared_ptr<ILogDB> TLogDB::GetInstance(fb::Conexao* conexao, const config::Local* local) {
  if (conexao == nullptr) throw errors::ErroBanco("Obrigado informar a conexão!!!");
  std::shared_ptr<TLogDB> log(new TLogDB(*conexao, local ? *local : config::LocalDoSistema()));
  // An already open connection skips iniciaLog, so its session context stays as whoever opened it
  // left it.
  if (conexao->conectada()) return log;
  conexao->conecta();
  log->iniciaLog();
  return log;
}

void TLogDB::contexto(const std::string& variavel, const std::string& valor) {
  // Each value gets its own transaction, waiting on locks without limit. If SET_CONTEXTO fails,
  // the error propagates and the Transacao destructor rolls back, so earlier values stay
  // committed.
  fb::Transacao t(conexao_.anexo());
  fb::Comando c(t, "EXECUTE PROCEDURE SET_CONTEXTO(?, ?)");
  // Only the value is trimmed; the variable name is passed as given.
  c.executa({variavel, Trim(valor)});
  t.commit();
}

void TLogDB::iniciaLog() {
  const SessaoLog s = SessaoDoProcesso(local_);
  contexto("SESSION_WEB", s.web);
  contexto("SESSION_PROCESSO_CAM", s.caminhoProcesso);
  contexto("SESSION_PROCESSO_NOME", s.nomeProcesso);
  contexto("SESSION_PROCESSO_VRS", s.versaoProcesso);
  contexto("SESSION_COMPUTADOR", s.computador);
  contexto("SESSION_TIPOCNX", s.tipoCnx);
  contexto("SESSION_USER_SO", s.usuarioSO);
  // Read last: a server whose version cannot be read has the values above already.
  contexto("SESSION_CONECTADO_FB", VersaoDoServidor(conexao_));
}

std::shared_ptr<ILogDB> TLogDB::logLigado() {
  // Returns this same object, so calls can be chained.
  contexto("SESSION_LOG", "S");
  return shared_from_this();
}

std::shared_ptr<ILogDB> TLogDB::logDesligado() {
  contexto("SESSION_LOG", "N");
  return shared_from_this();
}

}  // namespace kova::store

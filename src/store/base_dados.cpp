#include "store/base_dados.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "catalog/versao_local.h"
#include "config/caminho_por_tipo.h"
#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/cliente_firebird.h"
#include "platform/escrita_segura.h"
#include "platform/ini_file.h"
#include "platform/rede.h"
#include "store/banco_suite.h"
#include "store/fd_scripts.h"
#include "store/numero.h"

namespace kova::store {

namespace fs = std::filesystem;
using platform::Maiusculas;
using platform::Trim;

// The file to store: the archive of the same name with ".zip" when present,
// else the file itself. `nome` is its name as the catalog spells it, `achado`
// the file on the share (which may spell it in another case).
struct ArquivoEscolhido {
  fs::path nome, achado;
};

namespace {

constexpr std::size_t kPedaco = 1048576;            // the file goes into the blob in 1 MiB pieces
constexpr const char* kContaServidor = "firebird";  // the account the Firebird server runs as

const char* const kSqlCamposConfig =
    "SELECT C.RDB$RELATION_NAME, C.RDB$FIELD_NAME AS FIELD_NAME FROM RDB$RELATION_FIELDS C WHERE "
    "C.RDB$RELATION_NAME = 'CONFIG'";

// True when the query returns at least one row.
bool TemLinha(fb::Transacao& t, const std::string& sql) {
  fb::Comando c(t, sql);
  c.executa();
  return c.proxima();
}

bool TemLinha(fb::Anexo& a, const std::string& sql) {
  fb::Transacao t(a);
  return TemLinha(t, sql);
}

// Runs one statement in its own transaction, ignoring its failure.
void ExecutaIgnorandoErro(fb::Anexo& a, const std::string& sql) {
  try {
    fb::Transacao t(a);
    fb::ExecutaImediato(t, sql);
    t.commit();
  } catch (const std::exception&) {
    // an existing table or key is fine
  }
}

std::string Texto(const fb::Valor& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
  if (auto* d = std::get_if<double>(&v)) return FormataNumero(*d);
  return "";
}

std::optional<ArquivoEscolhido> ArquivoAGravar(const fs::path& caminhoArq) {
  fs::path zip = caminhoArq;
  zip.replace_extension(".zip");
  for (const fs::path& p : {zip, caminhoArq}) {
    if (auto achado = platform::ProcuraSemCaixa(p.parent_path(), p.filename().string());
        achado && platform::ArquivoExiste(*achado))
      return ArquivoEscolhido{p, *achado};
  }
  return std::nullopt;
}

bool ServidorLocalResponde(const std::string& servidor) {
  if (Trim(servidor).empty()) return false;
  const LocalBanco l = DivideLocal(Trim(servidor) + ":x");
  try {
    return platform::ConectaTcp(l.servidor, std::stoi(l.porta), 2000);
  } catch (const std::exception&) {
    return false;  // not a port number
  }
}

fb::Valor DataOuNulo(const platform::DataHora& d) {
  if (d.ano == 0) return std::monostate{};
  return fb::Data{d};
}

// A catalog row without a time has an empty one.
fb::Valor HoraOuNulo(const platform::DataHora& h) {
  if (h.vazia()) return std::monostate{};
  return fb::Hora{h};
}

// Rolls back on an error path; the error being reported is the one that matters.
void DesfazSemErro(fb::Transacao& t) {
  try {
    t.rollback();
  } catch (const std::exception&) {
    // the transaction went with its connection
  }
}

// Streams the file into a new blob in 1 MiB pieces: a regular file only, never
// through a link planted under a module's name.
fb::IdBlob GravaBlob(fb::Transacao& t, const fs::path& arquivo) {
  std::optional<platform::ArquivoLido> arq;
  try {
    arq.emplace(arquivo);
  } catch (const errors::Erro&) {
    throw errors::Erro("Não é possível abrir o arquivo \"" + arquivo.string() + "\".");
  }
  fb::BlobEscrita b(t);
  std::vector<char> pedaco(kPedaco);
  while (const std::size_t n = arq->Le(pedaco.data(), pedaco.size())) b.escreve(pedaco.data(), n);
  return b.fecha();
}

const char* const kSufixoCriando = ".criando";
const char* const kSufixoDanificado = ".danificado";

// Opening `banco` as the server's administrator: empty when it opens, else why not.
std::string ErroAoAbrir(const std::string& banco, const ConfigBanco& b, const std::string& charset) {
  try {
    fb::Anexo::conecta({banco, b.UsuarioAdministrador, b.SenhaAdministrador, charset, 3});
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

// The rows of the store's tables, read without a character set (a creation cut
// short may lack it); none when the file does not open even so.
std::optional<std::int64_t> LinhasGuardadas(const std::string& banco, const ConfigBanco& b) {
  try {
    fb::Anexo a = fb::Anexo::conecta({banco, b.UsuarioAdministrador, b.SenhaAdministrador, "NONE", 3});
    fb::Transacao t(a);
    std::int64_t total = 0;
    for (const std::string tabela : {"ATUALIZACAO", "CONFIG"}) {
      if (!TemLinha(t, "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" + tabela + "'")) continue;
      fb::Comando c(t, "SELECT COUNT(*) FROM " + tabela);
      c.executaLinhaUnica();
      if (const auto* n = std::get_if<std::int64_t>(&c.valor(0))) total += *n;
    }
    return total;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The engine refuses the file for what it holds, not for where it is or who opens it.
bool NaoEBanco(const std::string& erro) {
  return erro.find("is not a valid database") != std::string::npos ||
         erro.find("File size is less than expected") != std::string::npos;
}

}  // namespace

ContextoTdm ContextoDoSistema(const config::Local& local, const config::Renovador& r, platform::PortaUI& ui,
                              const std::string& segundoArgumento) {
  ContextoTdm c;
  c.caminhoTB = [local] { return config::CaminhoPorTipo("TB", local); };
  c.pastaPrograma = local.pastaPrograma;
  c.segundoArgumento = segundoArgumento;
  c.ambiente = &config::AmbienteDe(local);
  c.ui = &ui;
  c.banco = r.BANCO;
  c.bancoSuite = std::make_shared<BancoSuiteFirebird>(
      [local] {
        const platform::IniFile kovaIni(config::ArquivoKovaIni(local));
        return config::CaminhoPorTipo("B", local) + "KOVA" + kovaIni.ReadString("KOVA", "Ano", "") + ".FDB";
      },
      r.BANCO);
  return c;
}

namespace {

std::string Cita(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
  return r + "'";
}

}  // namespace

std::string CortaTexto(const std::string& texto, std::size_t caracteres) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < texto.size(); ++i) {
    const bool continuacao = (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80;
    if (!continuacao && n++ == caracteres) break;
  }
  return texto.substr(0, i);
}

std::string ScriptEsquema() {
  std::string s;
  s += "SET TERM ^ ; ";
  s += " ";
  for (const char* d : {"V20 AS VARCHAR(20)", "V50 AS VARCHAR(50)", "V200 AS VARCHAR(200)", "V255 AS VARCHAR(255)"})
    s += std::string("CREATE DOMAIN ") + d + " CHARACTER SET WIN1252 COLLATE WIN_PTBR ^ " + " ";
  s += "CREATE TABLE ATUALIZACAO ( ";
  s += "    CODIGO         INTEGER NOT NULL, ";
  s += "    ARQUIVO        V50, ";
  s += "    DESCRICAO      V255, ";
  s += "    VERSAO         V20, ";
  s += "    VERSAOSTR      V20, ";
  s += "    DATA           DATE, ";
  s += "    HORA           TIME, ";
  s += "    TAMANHO        DOUBLE PRECISION, ";
  s += "    ESTADO         VARCHAR(2), ";
  s += "    USUARIO        V200, ";
  s += "    DATAHORAUPLOAD TIMESTAMP, ";
  s += "    ARQUIVOSALVO   BLOB SUB_TYPE 0 SEGMENT SIZE 4096, ";
  s += "    NOMEARQSALVO   V50, ";
  s += "    EXTARQSALVO    VARCHAR(10) ";
  s += ") ^ ";
  s += " ";
  s += "ALTER TABLE ATUALIZACAO ADD CONSTRAINT PK_ATUALIZACAO PRIMARY KEY (CODIGO) ^ ";
  s += " ";
  s += "CREATE TABLE CONFIG ( ";
  s += "    NOMEPARAM       V50 NOT NULL, ";
  s += "    VALOR           VARCHAR(1) ";
  s += ") ^ ";
  s += " ";
  s += "ALTER TABLE CONFIG ADD CONSTRAINT PK_CONFIG PRIMARY KEY (NOMEPARAM) ^ ";
  return s;
}

std::string ScriptCriacao(const std::string& clientLib, const std::string& banco, const std::string& usuario,
                          const std::string& senha) {
  std::string s;
  s += "SET SQL DIALECT 3; SET NAMES UTF8; SET CLIENTLIB " + Cita(clientLib) + "; ";
  s += "CREATE DATABASE " + Cita(banco) + " " + "  USER " + Cita(usuario) + " PASSWORD " + Cita(senha) + " " +
       "  PAGE_SIZE " + "8192" + " " + "  DEFAULT CHARACTER SET " + "WIN1252" + "; ";
  return s + ScriptEsquema();
}

std::string ScriptDireitos(const std::string& usuario) {
  std::string u = "\"";
  for (char c : Maiusculas(Trim(usuario))) u += c == '"' ? std::string("\"\"") : std::string(1, c);
  u += "\"";
  return "GRANT ALL ON ATUALIZACAO TO USER " + u + "; GRANT ALL ON CONFIG TO USER " + u +
         "; GRANT CREATE TABLE TO USER " + u + ";";
}

bool EsquemaCompleto(fb::Anexo& a) {
  fb::Transacao t(a);
  fb::Comando c(t,
                "SELECT (SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME IN ('ATUALIZACAO', "
                "'CONFIG')), (SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME IN "
                "('PK_ATUALIZACAO', 'PK_CONFIG')) FROM RDB$DATABASE");
  c.executa();
  if (!c.proxima()) return false;
  auto n = [&c](std::size_t i) {
    auto* v = std::get_if<std::int64_t>(&c.valor(i));
    return v ? *v : 0;
  };
  return n(0) >= 16 && n(1) == 2;
}

Tdm::Tdm(ContextoTdm c) : c_(std::move(c)) {
  fb::ParametrosConexao& p = conTabEXE_.parametros;
  p.usuario = c_.banco.Usuario;
  p.senha = c_.banco.Senha;
  p.charset = "WIN1252";
  p.dialeto = 3;
}

// A plain path goes through the server of this machine when one answers, so
// that the file is the server's; only without one the embedded engine opens it.
std::string Tdm::localBanco() const {
  const std::string caminho = (c_.caminhoTB ? c_.caminhoTB() : std::string()) + "TABEXE.FDB";
  if (DivideLocal(caminho).comServidor || !ServidorLocalResponde(c_.banco.ServidorLocal)) return caminho;
  return Trim(c_.banco.ServidorLocal) + ":" + caminho;
}

// The utility class for the store's location, the account it works as and the administrator.
void Tdm::configuraScripts(TFDScripts& s, const std::string& usuario, const std::string& senha) const {
  s._paramsConfig.Server_Port_Database = conTabEXE_.parametros.banco;
  s._paramsConfig.User_Name = usuario;
  s._paramsConfig.Password = senha;
  s._paramsConfig.Default_User_Name = c_.banco.UsuarioAdministrador;
  s._paramsConfig.Default_Password = c_.banco.SenhaAdministrador;
  s.setParamsConfig();
}

void Tdm::conTabEXEBeforeConnect() {
  conTabEXE_.parametros.banco = localBanco();
  TFDScripts s(c_.pastaPrograma);
  configuraScripts(s, c_.banco.Usuario, c_.banco.Senha);
  // The embedded engine has no server accounts to make sure of.
  if (!s.embutido()) s.verifFD_addUsrDB();
}

void Tdm::conTabEXEAfterConnect() {
  fb::Anexo& a = conTabEXE_.anexo();
  if (!TemLinha(a, kSqlCamposConfig)) {
    ExecutaIgnorandoErro(a, "CREATE TABLE CONFIG (     NOMEPARAM       V50 NOT NULL,     VALOR           VARCHAR(1) )");
    ExecutaIgnorandoErro(a, "ALTER TABLE CONFIG ADD CONSTRAINT PK_CONFIG PRIMARY KEY (NOMEPARAM)");
  }
  // A creation cut short leaves a file without all its tables: not a store yet.
  if (!EsquemaCompleto(a))
    throw errors::ErroBanco("O banco de atualizações " + conTabEXE_.parametros.banco + " está incompleto.");
  FconexaoOK = true;
  if (TemLinha(a, kSqlCamposConfig) &&
      TemLinha(a,
               "SELECT NOMEPARAM, VALOR FROM CONFIG WHERE NOMEPARAM = 'ATUALIZA_PELO_COMPARTILHAMENTO' AND VALOR = "
               "'S'"))
    FconexaoOK = false;
}

void Tdm::conecta() {
  conTabEXE_.desconecta();
  conTabEXEBeforeConnect();
  conTabEXE_.conecta();
  try {
    conTabEXEAfterConnect();
  } catch (...) {
    conTabEXE_.desconecta();
    throw;
  }
}

void Tdm::aviso(const std::string& texto) {
  platform::Mensagem m;
  m.texto = texto;
  m.titulo = "Atenção";
  m.icone = platform::Icone::Aviso;
  m.semDono = true;
  c_.ui->caixaMensagem(m);
}

bool Tdm::Verifica_BDTabEXE() {
  if (!platform::ProcuraClienteFirebird()) {
    c_.ui->processMessages();
    platform::Mensagem m;
    m.texto = "Um arquivo DLL necessário para o correto funcionamento do sistema não foi encontrado (" +
              c_.pastaPrograma + platform::kArquivoClienteFirebird + ") !!!";
    m.titulo = "Erro na Base de Dados";
    m.icone = platform::Icone::Erro;
    m.semDono = true;
    c_.ui->caixaMensagem(m);
    return false;
  }
  try {
    conecta();
    return true;
  } catch (const std::exception&) {
    // not there yet (or the account is missing): maybe create it below
  }
  if (c_.segundoArgumento != "mosken") {
    const std::string dominio =
        Maiusculas(Trim(c_.ambiente ? c_.ambiente->variavel("USERDOMAIN").value_or("") : std::string()));
    if (dominio == "QUINTARA" || dominio == "QUINTARALOCAL") return false;
  }
  {
    TFDScripts s(c_.pastaPrograma);
    configuraScripts(s, c_.banco.Usuario, c_.banco.Senha);
    if (!s.embutido() && !s.verifFD_addUsrDB()) return false;
  }
  preparaComoAdministrador();
  conecta();
  return true;
}

// The server's administrator makes the store and gives the suite's account its
// rights: a fresh Firebird 3 server lets no other account create databases,
// and a store made by another account is closed to the suite's. A store whose
// creation was cut short gets its missing objects; a complete one is left as
// it is. A store on this machine is made whole before it takes its name.
void Tdm::preparaComoAdministrador() {
  TFDScripts adm(c_.pastaPrograma);
  configuraScripts(adm, c_.banco.UsuarioAdministrador, c_.banco.SenhaAdministrador);
  if (!adm.testCnx(false)) {
    if (const auto arquivo = arquivoLocal()) {
      criaPorInteiro(*arquivo);
    } else {
      // A remote server's file cannot be renamed from here: made in place.
      adm.execScripts(ScriptCriacao(adm.bibliotecaCliente(), adm.pDatabase(), c_.banco.UsuarioAdministrador,
                                    c_.banco.SenhaAdministrador),
                      -1, false, true);
    }
  }
  if (!adm.testCnx(false)) return;  // the final connect reports why
  const bool completo = EsquemaCompleto(adm.conexao().anexo());
  adm.conexao().desconecta();
  if (!completo) adm.execScripts(ScriptEsquema(), -1, false, true);
  adm.execScripts(ScriptDireitos(c_.banco.Usuario), -1, false, true);
}

void Tdm::passo(const std::string& nome) const {
  if (c_.aoPasso) c_.aoPasso(nome);
}

// TABEXE.FDB when it lives on this machine (a plain path, opened by the
// embedded engine or by the server here); none on a remote server.
std::optional<std::string> Tdm::arquivoLocal() const {
  const std::string caminho = (c_.caminhoTB ? c_.caminhoTB() : std::string()) + "TABEXE.FDB";
  if (DivideLocal(caminho).comServidor) return std::nullopt;
  return caminho;
}

// The store is made whole (schema and rights) under a temporary name beside
// its place and takes its name only then: a kill or a full disk never leaves
// a half-made store under it. A file in its place that does not open as a
// database and holds no rows is set aside and replaced, with a history line;
// one that holds rows, or that cannot be opened for another reason, is never
// touched.
void Tdm::criaPorInteiro(const std::string& arquivo) {
  const std::string banco = conTabEXE_.parametros.banco;  // `arquivo`, through the server when one is used
  std::error_code ec;
  const auto tipo = fs::symlink_status(arquivo, ec).type();
  const bool ocupado = tipo != fs::file_type::not_found;
  // Only a regular file may be set aside; a folder or a link in its place stays.
  if (ocupado && (tipo != fs::file_type::regular || !danificadoSemLinhas(arquivo))) return;
  const std::string novo = arquivo + kSufixoCriando;
  fs::remove(novo, ec);  // what a killed creation left
  TFDScripts s(c_.pastaPrograma);
  configuraScripts(s, c_.banco.UsuarioAdministrador, c_.banco.SenhaAdministrador);
  s._paramsConfig.Server_Port_Database = banco + kSufixoCriando;
  s.setParamsConfig();
  int n = 0;
  s.aposComando = [this, &n] { passo("banco-" + std::to_string(++n)); };
  s.execScripts(
      ScriptCriacao(s.bibliotecaCliente(), s.pDatabase(), c_.banco.UsuarioAdministrador, c_.banco.SenhaAdministrador),
      -1, false, true);
  s.execScripts(ScriptDireitos(c_.banco.Usuario), -1, false, true);
  s.aposComando = nullptr;
  // A file made by the embedded engine is the updater's user's: give it to
  // the server's account, which opens it once a server runs here.
  if (s.embutido() && platform::ArquivoExiste(novo)) platform::EntregaArquivo(novo, kContaServidor);
  const bool completo = s.testCnx(false) && EsquemaCompleto(s.conexao().anexo());
  s.conexao().desconecta();
  if (!completo) {
    fs::remove(novo, ec);
    throw errors::ErroBanco("O banco de atualizações " + arquivo + " não pôde ser criado: " + s.pErrorScriptExec);
  }
  passo("banco-completo");
  if (ocupado) {
    const std::string danificado = arquivo + kSufixoDanificado;
    fs::remove(danificado, ec);
    fs::rename(arquivo, danificado, ec);
    if (ec) throw errors::ErroBanco("O banco de atualizações " + arquivo + " não pôde ser refeito: " + ec.message());
    platform::SetMensagem(*c_.ui,
                          "O banco de atualizações " + arquivo +
                              " não abria como banco de dados e não guardava linhas: foi refeito, e o arquivo "
                              "anterior ficou como " +
                              danificado + ".",
                          true);
  }
  if (fs::exists(fs::symlink_status(arquivo, ec))) {
    fs::remove(novo, ec);
    return;  // another one took the place meanwhile
  }
  fs::rename(novo, arquivo, ec);
  if (ec) throw errors::ErroBanco("O banco de atualizações " + arquivo + " não pôde ser criado: " + ec.message());
}

// The file in the store's place, which the administrator could not open: true
// when it is no database (refused for its content) or one without rows.
// Raises when it holds rows: a store with rows is never touched.
bool Tdm::danificadoSemLinhas(const std::string& arquivo) {
  const std::string banco = conTabEXE_.parametros.banco;
  const std::string erro = ErroAoAbrir(banco, c_.banco, "WIN1252");
  if (erro.empty()) return false;
  if (const auto linhas = LinhasGuardadas(banco, c_.banco)) {
    if (*linhas == 0) return true;
    throw errors::ErroBanco("O banco de atualizações " + arquivo + " guarda " + std::to_string(*linhas) +
                            " linhas, mas não pôde ser aberto; ele não foi alterado. Erro: " + erro);
  }
  return NaoEBanco(erro);
}

void Tdm::desconecta() { conTabEXE_.desconecta(); }

void Tdm::conexaoTabEXE() {
  Verifica_BDTabEXE();
  if (conTabEXE_.conectada()) return;
  try {
    conecta();
  } catch (const std::exception&) {
    conTabEXE_.desconecta();
  }
}

// The checks, the look-up and the write share one transaction: each new one
// costs a synchronous header write.
// The checks and reads below are single-row selects: one exchange each with a
// server.
void Tdm::limpaTabela(std::optional<fb::Transacao>& t) {
  {
    // A name stored twice, or a row without a version.
    fb::Comando c(
        *t,
        "SELECT CASE WHEN EXISTS (SELECT ARQUIVO FROM ATUALIZACAO GROUP BY ARQUIVO HAVING COUNT(ARQUIVO) > 1) "
        "OR EXISTS (SELECT ARQUIVO FROM ATUALIZACAO WHERE (COALESCE(VERSAO, '0') = '0')) THEN 1 ELSE 0 END "
        "FROM RDB$DATABASE");
    c.executaLinhaUnica();
    if (std::get<std::int64_t>(c.valor(0)) == 0) return;
  }
  try {
    Erros = 0;
    fb::ExecutaImediato(*t, "DELETE FROM ATUALIZACAO");
    t->commit();
  } catch (const std::exception&) {
    // the rows stay; storing goes on
  }
  t.emplace(conTabEXE_.anexo(), c_.esperaBloqueio);
}

bool Tdm::salvaNoBancoEXE(const std::string& caminhoArq, const std::string& arquivo,
                          const catalog::RegistroCatalogo& registro) {
  falha_.clear();
  if (!FconexaoOK) return false;
  // The share may spell the name in another case than the catalog.
  const fs::path informado(Trim(caminhoArq));
  const fs::path programa = platform::CaminhoSemCaixa(informado.parent_path(), informado.filename().string());
  const auto escolhido = ArquivoAGravar(informado);
  if (!escolhido) return false;
  if (!conTabEXE_.conectada()) conecta();
  std::optional<fb::Transacao> t;
  t.emplace(conTabEXE_.anexo(), c_.esperaBloqueio);
  limpaTabela(t);

  std::int64_t codigo = -1;
  {
    // The first row of that name, or nulls. The cast keeps a name longer than
    // the column from failing the look-up.
    fb::Comando c(*t,
                  "SELECT A.CODIGO, COALESCE(A.VERSAO, '0') AS VERSAO FROM RDB$DATABASE LEFT JOIN (SELECT FIRST 1 "
                  "CODIGO, VERSAO FROM ATUALIZACAO WHERE UPPER(ARQUIVO) LIKE CAST(? AS VARCHAR(1024))) A ON 1 = 1");
    c.executaLinhaUnica({Maiusculas(arquivo)});
    if (const auto* achado = std::get_if<std::int64_t>(&c.valor(0))) {
      codigo = *achado;
      if (registro.VERSAO == LeNumero(Texto(c.valor(1)))) return false;
    }
  }

  std::string versaoStr = Trim(catalog::VersaoArquivo(programa.string()));
  if (versaoStr.empty()) versaoStr = "0";
  const double versao = LeNumero(Trim(catalog::SemSeparadores(versaoStr)));
  if (versao == 0) return true;

  // A description longer than its column is cut rather than losing the file.
  catalog::RegistroCatalogo linha = registro;
  linha.DESCRICAO = CortaTexto(registro.DESCRICAO, kLarguraDescricao);
  if (linha.DESCRICAO.size() < registro.DESCRICAO.size())
    platform::SetMensagem(*c_.ui,
                          "A descrição de " + arquivo + " no catálogo passa de " + std::to_string(kLarguraDescricao) +
                              " caracteres e foi cortada no banco de atualizações.",
                          true);
  try {
    gravaLinha(*t, *escolhido, codigo, arquivo, linha, versaoStr, versao);
  } catch (const std::exception& e) {
    // Whatever fails while writing cancels this file only.
    DesfazSemErro(*t);
    falha_ = e.what();
    aviso("Erro:" + std::string(e.what()) + "\r" + "\r" + "Operação Cancelada!");
  }
  return true;
}

// g++ 12 at -O2 sees the string member of a moved std::variant as possibly
// uninitialized (a false positive of its variant analysis).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
void Tdm::gravaLinha(fb::Transacao& t, const ArquivoEscolhido& salvo, std::int64_t codigo, const std::string& arquivo,
                     const catalog::RegistroCatalogo& r, const std::string& versaoStr, double versao) {
  if (codigo > 0) {
    fb::Comando c(t, "SELECT COUNT(*) FROM ATUALIZACAO WHERE CODIGO = ?");
    c.executaLinhaUnica({codigo});
    if (std::get<std::int64_t>(c.valor(0)) == 0) codigo = -1;
  }
  const fb::IdBlob blob = GravaBlob(t, salvo.achado);
  std::vector<fb::Valor> valores = {arquivo,
                                    r.DESCRICAO,
                                    FormataNumero(versao),
                                    versaoStr,
                                    DataOuNulo(r.DATA),
                                    HoraOuNulo(r.HORA),
                                    r.TAMANHO ? fb::Valor{*r.TAMANHO} : fb::Valor{},
                                    r.ESTADO,
                                    r.USUARIO,
                                    r.DATAHORAUPLOAD.vazia() ? fb::Valor{} : fb::Valor{r.DATAHORAUPLOAD},
                                    blob,
                                    salvo.nome.stem().string(),
                                    salvo.nome.extension().string()};
  Erros = 0;
  try {
    if (codigo > 0) {
      fb::Comando c(t,
                    "UPDATE ATUALIZACAO SET ARQUIVO = ?, DESCRICAO = ?, VERSAO = ?, VERSAOSTR = ?, DATA = ?, HORA = ?, "
                    "TAMANHO = ?, ESTADO = ?, USUARIO = ?, DATAHORAUPLOAD = ?, ARQUIVOSALVO = ?, NOMEARQSALVO = ?, "
                    "EXTARQSALVO = ? WHERE CODIGO = ?");
      valores.push_back(codigo);
      c.executa(valores);
    } else {
      // Row number: highest + 1, read in the transaction that inserts.
      fb::Comando m(t, "SELECT MAX(CODIGO) FROM ATUALIZACAO");
      m.executaLinhaUnica();
      std::int64_t maximo = 0;
      if (auto* v = std::get_if<std::int64_t>(&m.valor(0))) maximo = *v;
      valores.insert(valores.begin(), maximo + 1);
      fb::Comando c(
          t,
          "INSERT INTO ATUALIZACAO (CODIGO, ARQUIVO, DESCRICAO, VERSAO, VERSAOSTR, DATA, HORA, TAMANHO, "
          "ESTADO, USUARIO, DATAHORAUPLOAD, ARQUIVOSALVO, NOMEARQSALVO, EXTARQSALVO) VALUES (?, ?, ?, ?, ?, ?, "
          "?, ?, ?, ?, ?, ?, ?, ?)");
      c.executa(valores);
    }
  } catch (const errors::ErroFirebird& e) {
    // The server refused the row (a key, a lock that was not released in time ...).
    errors::TrataErroDataset(e.what(), *c_.ui, c_.bancoSuite.get());
    Erros = 1;
    falha_ = e.what();
  }
  if (Erros == 0) {
    t.commit();
    return;
  }
  DesfazSemErro(t);
  aviso("Operação Cancelada!");
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace kova::store

#pragma once
// A small RAII layer over the Firebird client library (ISC API): attachment,
// transaction, statement with parameters, blob streams and the services
// manager. Every client error leaves as errors::ErroFirebird. Text crosses
// the boundary as UTF-8; it is converted when the attachment's character set
// is WIN1252.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/data_hora.h"

namespace kova::store::fb {

struct IdBlob {
  std::uint32_t alto = 0, baixo = 0;  // ISC_QUAD
};

// Which SQL type a DataHora stands for; the statement also converts it to the
// type the server describes for the parameter.
struct Data {
  platform::DataHora v;
};
struct Hora {
  platform::DataHora v;
};
using Valor = std::variant<std::monostate, std::int64_t, double, std::string, Data, Hora, platform::DataHora, IdBlob>;

struct ParametrosConexao {
  std::string banco;  // path, host:path or host/port:path
  std::string usuario;
  std::string senha;
  std::string charset = "WIN1252";  // lc_ctype of the attachment
  int dialeto = 3;
};

struct ParametrosCriacao {
  int tamanhoPagina = 0;      // 0: the server's default
  std::string charsetPadrao;  // empty: NONE
};

class Anexo {
 public:
  Anexo() = default;
  ~Anexo();
  Anexo(Anexo&& o) noexcept;
  Anexo& operator=(Anexo&& o) noexcept;
  Anexo(const Anexo&) = delete;
  Anexo& operator=(const Anexo&) = delete;

  static Anexo conecta(const ParametrosConexao& p);
  static Anexo cria(const ParametrosConexao& p, const ParametrosCriacao& c);

  bool conectado() const { return h_ != 0; }
  void desconecta();  // never raises
  void remove();      // drops the database and detaches
  const std::string& charset() const { return charset_; }
  int dialeto() const { return dialeto_; }
  std::uint32_t* handle() { return &h_; }

 private:
  std::uint32_t h_ = 0;  // isc_db_handle
  std::string charset_;
  int dialeto_ = 3;
};

// A connection that can be opened and closed again with the same settings.
class Conexao {
 public:
  ParametrosConexao parametros;

  void conecta() {
    if (!anexo_.conectado()) anexo_ = Anexo::conecta(parametros);
  }
  void desconecta() { anexo_.desconecta(); }
  bool conectada() const { return anexo_.conectado(); }
  Anexo& anexo() { return anexo_; }

 private:
  Anexo anexo_;
};

class Transacao {
 public:
  // Read committed with record versions. `esperaSegundos`: how long a locked
  // record is waited for (a negative value: without limit; 0: not at all).
  explicit Transacao(Anexo& a, int esperaSegundos = -1);
  ~Transacao();  // rolls back what is still open
  Transacao(const Transacao&) = delete;
  Transacao& operator=(const Transacao&) = delete;

  bool ativa() const { return h_ != 0; }
  void commit();
  void rollback();
  Anexo& anexo() { return a_; }
  std::uint32_t* handle() { return &h_; }

 private:
  Anexo& a_;
  std::uint32_t h_ = 0;
};

// A prepared statement. executa() binds the parameters (in order, `?` in the
// text) and, for a select, opens the cursor that proxima() walks.
class Comando {
 public:
  Comando(Transacao& t, const std::string& sql);
  ~Comando();
  Comando(const Comando&) = delete;
  Comando& operator=(const Comando&) = delete;

  void executa(const std::vector<Valor>& parametros = {});
  bool proxima();
  // A select that yields exactly one row: executed and read in one exchange
  // with the server (no cursor); its values are then at valor().
  void executaLinhaUnica(const std::vector<Valor>& parametros = {});
  std::size_t colunas() const;
  const std::string& nome(std::size_t i) const;
  const Valor& valor(std::size_t i) const { return linha_.at(i); }
  const Valor& valor(const std::string& coluna) const;

 private:
  void liga(const std::vector<Valor>& parametros);
  void leLinha();
  void fechaCursor();

  Transacao& t_;
  std::uint32_t h_ = 0;  // isc_stmt_handle
  bool select_ = false;
  bool cursorAberto_ = false;
  std::vector<std::string> nomes_;
  std::vector<Valor> linha_;
  struct Area;
  std::unique_ptr<Area> entrada_;
  std::unique_ptr<Area> saida_;
};

// Executes one statement without parameters or result.
void ExecutaImediato(Transacao& t, const std::string& sql);

// Writes a new blob in segments of at most 65,535 bytes (the TCP client
// silently truncates larger ones).
class BlobEscrita {
 public:
  explicit BlobEscrita(Transacao& t);
  ~BlobEscrita();  // cancels a blob that was not closed
  BlobEscrita(const BlobEscrita&) = delete;
  BlobEscrita& operator=(const BlobEscrita&) = delete;

  void escreve(const char* dados, std::size_t n);
  IdBlob fecha();

 private:
  Transacao& t_;
  std::uint32_t h_ = 0;
  IdBlob id_;
};

std::string LeBlob(Transacao& t, const IdBlob& id);

// The services manager: `servidor` is "host/port", "host" or empty (local).
class Servico {
 public:
  Servico(const std::string& servidor, const std::string& usuario, const std::string& senha);
  ~Servico();
  Servico(const Servico&) = delete;
  Servico& operator=(const Servico&) = delete;

  std::vector<std::string> usuarios();
  void adicionaUsuario(const std::string& nome, const std::string& senha);
  void removeUsuario(const std::string& nome);
  std::string versaoServidor();

 private:
  std::string consulta(char item);
  void inicia(const std::string& spb);
  std::uint32_t h_ = 0;
};

}  // namespace kova::store::fb

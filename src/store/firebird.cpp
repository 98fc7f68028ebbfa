/*
 * Wraps the Firebird C client API of ibase.h in types that own their handles. Anexo holds an
 * attachment, Transacao a transaction started on an Anexo, Comando a prepared statement with
 * XSQLDA areas for its parameters and its row, BlobEscrita a blob being written, and Servico an
 * attachment to the services manager. Every API call fills a Status, which Verifica turns into
 * ErroFirebird. Transacao keeps a reference to its Anexo, and Comando and BlobEscrita keep one to
 * their Transacao, so each must be destroyed before the object it was built on. Text is UTF-8 on
 * this side and is converted to and from WIN1252 when the attachment's charset calls for it.
 */
#include "store/firebird.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

#include "errors/erro.h"
#include "platform/codificacao.h"
#include "store/local_banco.h"

namespace kova::store::fb {

using errors::ErroFirebird;
using platform::DataHora;

namespace {

// A blob segment length is an unsigned short, so blob writes and reads go in pieces of at most
// 65535 bytes.
constexpr std::size_t kSegmentoMax = 65535;
// The subtype of CHAR and VARCHAR columns in the OCTETS character set; their bytes pass without
// conversion.
constexpr unsigned short kCharsetOctets = 1;

struct Status {
  ISC_STATUS v[ISC_STATUS_LENGTH] = {};
  // Overloading & lets `&st` be passed where the API expects a pointer to the status vector.
  ISC_STATUS* operator&() { return v; }
};

std::string TextoDoStatus(const ISC_STATUS* st) {
  std::string msg;
  char buf[1024];
  const ISC_STATUS* p = st;
  // Each call to fb_interpret moves p past one error cluster and writes its text, and each text
  // becomes one line.
  while (fb_interpret(buf, sizeof buf, &p) > 0) {
    if (!msg.empty()) msg += "\n";
    msg += buf;
  }
  return platform::ParaUtf8(msg);
}

void Verifica(const Status& st) {
  // A vector whose first element is 1 and whose second is nonzero carries an error, and its code
  // and text go into the exception. Any other vector passes without a throw.
  if (st.v[0] == 1 && st.v[1] != 0) throw ErroFirebird(static_cast<long>(st.v[1]), TextoDoStatus(st.v));
}

bool ConverteTexto(const std::string& charset) {
  // An empty charset is converted as if it were WIN1252.
  return charset == "WIN1252" || charset == "ISO8859_1" || charset.empty();
}

// Parameter buffer with one-byte lengths (DPB, attach SPB).
class Bloco {
 public:
  explicit Bloco(char versao) { b_.push_back(versao); }
  Bloco& texto(char tag, const std::string& v) {
    b_.push_back(tag);
    // Each item is a tag, one length byte and the value, so a value longer than 255 bytes is cut
    // to 255.
    b_.push_back(static_cast<char>(std::min<std::size_t>(v.size(), 255)));
    b_.append(v, 0, 255);
    return *this;
  }
  Bloco& inteiro(char tag, std::uint32_t v) {
    b_.push_back(tag);
    b_.push_back(4);
    // Four bytes, least significant first: 8192 becomes 00 20 00 00.
    for (int i = 0; i < 4; ++i) b_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  const std::string& bytes() const { return b_; }

 private:
  std::string b_;
};

Bloco BlocoConexao(const ParametrosConexao& p) {
  Bloco dpb(isc_dpb_version1);
  // An empty user, password or charset is left out, while the dialect is always sent.
  if (!p.usuario.empty()) dpb.texto(isc_dpb_user_name, p.usuario);
  if (!p.senha.empty()) dpb.texto(isc_dpb_password, p.senha);
  if (!p.charset.empty()) dpb.texto(isc_dpb_lc_ctype, p.charset);
  dpb.inteiro(isc_dpb_sql_dialect, static_cast<std::uint32_t>(p.dialeto));
  // A plain path is the embedded engine's alone: never fall back to a server
  // listening on this machine.
  if (!DivideLocal(p.banco).comServidor) dpb.texto(isc_dpb_config, "Providers=Engine12");
  return dpb;
}

std::tm ParaTm(const DataHora& d) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so month 3 becomes tm_mon 2.
  t.tm_year = d.ano - 1900;
  t.tm_mon = d.mes - 1;
  t.tm_mday = d.dia;
  t.tm_hour = d.hora;
  t.tm_min = d.minuto;
  t.tm_sec = d.segundo;
  return t;
}

DataHora DeTm(const std::tm& t) {
  DataHora d;
  d.ano = t.tm_year + 1900;
  d.mes = t.tm_mon + 1;
  d.dia = t.tm_mday;
  d.hora = t.tm_hour;
  d.minuto = t.tm_min;
  d.segundo = t.tm_sec;
  return d;
}

ISC_DATE CodificaData(const DataHora& d) {
  std::tm t = ParaTm(d);
  ISC_DATE r;
  isc_encode_sql_date(&t, &r);
  return r;
}

ISC_TIME CodificaHora(const DataHora& d) {
  std::tm t = ParaTm(d);
  ISC_TIME r;
  isc_encode_sql_time(&t, &r);
  // ISC_TIME counts ten-thousandths of a second since midnight, and isc_encode_sql_time leaves the
  // fraction at zero. Milliseconds are therefore added times ten: 250 ms adds 2500.
  return r + static_cast<ISC_TIME>(d.milissegundo) * 10;
}

DataHora DecodificaData(ISC_DATE v) {
  std::tm t{};
  isc_decode_sql_date(&v, &t);
  DataHora d = DeTm(t);
  // Only the date part has meaning here, so the time fields are cleared.
  d.hora = d.minuto = d.segundo = 0;
  return d;
}

DataHora DecodificaHora(ISC_TIME v) {
  std::tm t{};
  isc_decode_sql_time(&v, &t);
  DataHora d;
  d.hora = t.tm_hour;
  d.minuto = t.tm_min;
  d.segundo = t.tm_sec;
  // The remainder below one second, in ten-thousandths, is divided by ten: 2500 gives 250 ms.
  d.milissegundo = static_cast<int>((v % 10000) / 10);
  return d;
}

// Only a negative scale divides: 12345 at scale -2 gives 123.45. A scale of zero or more returns
// the value unchanged.
double Escala(std::int64_t v, short escala) {
  double r = static_cast<double>(v);
  for (short i = 0; i < -escala; ++i) r /= 10;
  return r;
}

}  // namespace

// ---------------------------------------------------------------- Anexo

Anexo::~Anexo() { desconecta(); }

// The source's handle is zeroed so that its destructor does not detach the attachment now owned
// here.
Anexo::Anexo(Anexo&& o) noexcept : h_(o.h_), charset_(std::move(o.charset_)), dialeto_(o.dialeto_) { o.h_ = 0; }

Anexo& Anexo::operator=(Anexo&& o) noexcept {
  if (this != &o) {
    // The attachment this object held is detached first.
    desconecta();
    h_ = o.h_;
    charset_ = std::move(o.charset_);
    dialeto_ = o.dialeto_;
    o.h_ = 0;
  }
  return *this;
}

Anexo Anexo::conecta(const ParametrosConexao& p) {
  Anexo a;
  Status st;
  const std::string dpb = BlocoConexao(p).bytes();
  isc_attach_database(&st, 0, p.banco.c_str(), &a.h_, static_cast<short>(dpb.size()), dpb.data());
  Verifica(st);
  // The charset and dialect are kept on the Anexo because statement text and parameter values are
  // converted by them later.
  a.charset_ = p.charset;
  a.dialeto_ = p.dialeto;
  return a;
}

Anexo Anexo::cria(const ParametrosConexao& p, const ParametrosCriacao& c) {
  Bloco dpb = BlocoConexao(p);
  // The page size is sent only when positive and the default charset only when given; otherwise
  // the server's own defaults apply.
  if (c.tamanhoPagina > 0) dpb.inteiro(isc_dpb_page_size, static_cast<std::uint32_t>(c.tamanhoPagina));
  if (!c.charsetPadrao.empty()) dpb.texto(isc_dpb_set_db_charset, c.charsetPadrao);
  Anexo a;
  Status st;
  // On success the new database is left attached through a.
  isc_create_database(&st, 0, p.banco.c_str(), &a.h_, static_cast<short>(dpb.bytes().size()), dpb.bytes().data(), 0);
  Verifica(st);
  a.charset_ = p.charset;
  a.dialeto_ = p.dialeto;
  return a;
}

void Anexo::desconecta() {
  if (h_ == 0) return;
  Status st;
  isc_detach_database(&st, &h_);
  h_ = 0;  // a broken link still frees the handle
}

void Anexo::remove() {
  Status st;
  // The handle is cleared only after the drop succeeds. A failure throws and keeps the handle.
  isc_drop_database(&st, &h_);
  Verifica(st);
  h_ = 0;
}

// ---------------------------------------------------------------- Transacao

Transacao::Transacao(Anexo& a, int esperaSegundos) : a_(a) {
  // A read-write, read-committed transaction. rec_version lets reads take the latest committed
  // version of a row instead of waiting for one that is being changed.
  std::string tpb = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                     esperaSegundos == 0 ? static_cast<char>(isc_tpb_nowait) : static_cast<char>(isc_tpb_wait)};
  // A positive value adds a lock timeout in seconds, so 30 becomes 1E 00 00 00 after the tag and
  // the length 4. A negative value waits with no limit.
  if (esperaSegundos > 0) {
    tpb += static_cast<char>(isc_tpb_lock_timeout);
    tpb += static_cast<char>(4);
    for (int i = 0; i < 4; ++i)
      tpb += static_cast<char>((static_cast<std::uint32_t>(esperaSegundos) >> (8 * i)) & 0xFF);
  }
  Status st;
  isc_start_transaction(&st, &h_, 1, a_.handle(), static_cast<unsigned short>(tpb.size()), tpb.data());
  Verifica(st);
}

Transacao::~Transacao() {
  // An uncommitted transaction is rolled back, and errors at this point are ignored.
  if (h_ == 0) return;
  Status st;
  isc_rollback_transaction(&st, &h_);
}

void Transacao::commit() {
  Status st;
  // The API clears the handle after a successful commit, so the destructor then has nothing to
  // roll back.
  isc_commit_transaction(&st, &h_);
  Verifica(st);
}

void Transacao::rollback() {
  if (h_ == 0) return;
  Status st;
  isc_rollback_transaction(&st, &h_);
  Verifica(st);
}

void ExecutaImediato(Transacao& t, const std::string& sql) {
  // The statement text is converted to WIN1252 for the charsets ConverteTexto accepts. No
  // parameters or result set are used.
  std::string texto = ConverteTexto(t.anexo().charset()) ? platform::Utf8ParaWin1252(sql) : sql;
  Status st;
  isc_dsql_execute_immediate(&st, t.anexo().handle(), t.handle(), static_cast<unsigned short>(texto.size()),
                             texto.c_str(), static_cast<unsigned short>(t.anexo().dialeto()), nullptr);
  Verifica(st);
}

// ---------------------------------------------------------------- Comando

// An XSQLDA with the buffers of its variables.
struct Comando::Area {
  // The XSQLDA lives in memoria, and dados and indicadores hold the buffers its variables point
  // to.
  std::unique_ptr<char[]> memoria;
  XSQLDA* da = nullptr;
  std::vector<std::unique_ptr<char[]>> dados;
  std::vector<short> indicadores;

  explicit Area(int n) {
    // At least one variable slot is allocated, even for a statement with no columns or parameters.
    n = std::max(n, 1);
    memoria = std::make_unique<char[]>(XSQLDA_LENGTH(n));
    std::memset(memoria.get(), 0, XSQLDA_LENGTH(n));
    da = reinterpret_cast<XSQLDA*>(memoria.get());
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(n);
  }
  // After a prepare or describe, sqld holds the number of variables the server needs. When it
  // exceeds sqln, the area must be rebuilt and described again.
  bool cabe() const { return da->sqld <= da->sqln; }
  // Buffers as the server described the variables (the result of a select).
  void aloca() {
    dados.clear();
    // indicadores is sized before any pointer into it is taken, so nothing later moves it out from
    // under sqlind.
    indicadores.assign(static_cast<std::size_t>(da->sqld), 0);
    for (int i = 0; i < da->sqld; ++i) {
      XSQLVAR& v = da->sqlvar[i];
      // A VARCHAR buffer carries a two-byte length before the text, and every buffer has at least
      // 8 bytes.
      std::size_t tam = static_cast<std::size_t>(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
      dados.push_back(std::make_unique<char[]>(std::max<std::size_t>(tam, 8)));
      v.sqldata = dados.back().get();
      v.sqlind = &indicadores[static_cast<std::size_t>(i)];
    }
  }
};

Comando::Comando(Transacao& t, const std::string& sql) : t_(t) {
  Status st;
  isc_dsql_allocate_statement(&st, t_.anexo().handle(), &h_);
  Verifica(st);
  try {
    const int dialeto = t_.anexo().dialeto();
    std::string texto = ConverteTexto(t_.anexo().charset()) ? platform::Utf8ParaWin1252(sql) : sql;
    // The prepare fills an area of eight output slots directly.
    saida_ = std::make_unique<Area>(8);
    isc_dsql_prepare(&st, t_.handle(), &h_, static_cast<unsigned short>(texto.size()), texto.c_str(),
                     static_cast<unsigned short>(dialeto), saida_->da);
    Verifica(st);
    // If there are more columns than slots, a new area sized to sqld is built and described again.
    if (!saida_->cabe()) {
      int n = saida_->da->sqld;
      saida_ = std::make_unique<Area>(n);
      isc_dsql_describe(&st, &h_, static_cast<unsigned short>(dialeto), saida_->da);
      Verifica(st);
    }
    saida_->aloca();
    for (int i = 0; i < saida_->da->sqld; ++i) {
      const XSQLVAR& v = saida_->da->sqlvar[i];
      // Column names come from the alias, so the column of "SELECT X AS Y" is read with
      // valor("Y").
      nomes_.emplace_back(v.aliasname, static_cast<std::size_t>(v.aliasname_length));
    }
    entrada_ = std::make_unique<Area>(8);
    isc_dsql_describe_bind(&st, &h_, static_cast<unsigned short>(dialeto), entrada_->da);
    Verifica(st);
    // The same retry is made for parameters.
    if (!entrada_->cabe()) {
      int n = entrada_->da->sqld;
      entrada_ = std::make_unique<Area>(n);
      isc_dsql_describe_bind(&st, &h_, static_cast<unsigned short>(dialeto), entrada_->da);
      Verifica(st);
    }
    char item = isc_info_sql_stmt_type, resp[16] = {};
    isc_dsql_sql_info(&st, &h_, 1, &item, sizeof resp, resp);
    Verifica(st);
    // The reply is the item tag, a two-byte little-endian length and the statement type. Select
    // and select-for-update are the types that open a cursor in executa.
    if (resp[0] == isc_info_sql_stmt_type) {
      int len = isc_vax_integer(resp + 1, 2);
      long tipo = isc_vax_integer(resp + 3, static_cast<short>(len));
      select_ = tipo == isc_info_sql_stmt_select || tipo == isc_info_sql_stmt_select_for_upd;
    }
  } catch (...) {
    // A throwing constructor skips the destructor, so the statement handle is freed here before
    // the exception is rethrown.
    Status fim;
    isc_dsql_free_statement(&fim, &h_, DSQL_drop);
    throw;
  }
}

Comando::~Comando() {
  Status st;
  if (h_ != 0) isc_dsql_free_statement(&st, &h_, DSQL_drop);
}

void Comando::liga(const std::vector<Valor>& parametros) {
  XSQLDA* da = entrada_->da;
  // The number of values must equal the number of parameters the server described.
  if (static_cast<std::size_t>(da->sqld) != parametros.size())
    throw errors::ErroBanco("Número de parâmetros incorreto: esperados " + std::to_string(da->sqld) + ", recebidos " +
                            std::to_string(parametros.size()));
  const bool converte = ConverteTexto(t_.anexo().charset());
  entrada_->dados.clear();
  entrada_->indicadores.assign(parametros.size(), 0);
  for (std::size_t i = 0; i < parametros.size(); ++i) {
    XSQLVAR& v = da->sqlvar[i];
    const int tipoAlvo = v.sqltype & ~1;
    // Every parameter is made nullable so that its indicator is honoured. Its type is then
    // replaced with the type of the value, and the server converts it to the column's type.
    v.sqltype = static_cast<ISC_SHORT>(tipoAlvo | 1);
    v.sqlind = &entrada_->indicadores[i];
    auto guarda = [&](const void* p, std::size_t n) {
      entrada_->dados.push_back(std::make_unique<char[]>(std::max<std::size_t>(n, 1)));
      std::memcpy(entrada_->dados.back().get(), p, n);
      v.sqldata = entrada_->dados.back().get();
      v.sqllen = static_cast<ISC_SHORT>(n);
    };
    const Valor& p = parametros[i];
    if (std::holds_alternative<std::monostate>(p)) {
      // The wire protocol still encodes the value: give it zeros of the described size.
      entrada_->indicadores[i] = -1;
      const auto tam = static_cast<std::size_t>(v.sqllen) + 8;
      entrada_->dados.push_back(std::make_unique<char[]>(tam));
      std::memset(entrada_->dados.back().get(), 0, tam);
      v.sqldata = entrada_->dados.back().get();
    } else if (auto* n = std::get_if<std::int64_t>(&p)) {
      v.sqltype = SQL_INT64 | 1;
      v.sqlscale = 0;
      guarda(n, sizeof *n);
    } else if (auto* d = std::get_if<double>(&p)) {
      v.sqltype = SQL_DOUBLE | 1;
      v.sqlscale = 0;
      guarda(d, sizeof *d);
    } else if (auto* s = std::get_if<std::string>(&p)) {
      // Text bound to an OCTETS CHAR or VARCHAR is sent as raw bytes; other text is converted when
      // the charset calls for it.
      const bool octetos = (tipoAlvo == SQL_TEXT || tipoAlvo == SQL_VARYING) && v.sqlsubtype == kCharsetOctets;
      std::string bytes = converte && !octetos ? platform::Utf8ParaWin1252(*s) : *s;
      // A text over 32765 bytes is refused with ErroBanco.
      if (bytes.size() > 32765) throw errors::ErroBanco("Texto longo demais para um parâmetro");
      v.sqltype = SQL_TEXT | 1;
      guarda(bytes.data(), bytes.size());
    } else if (auto* data = std::get_if<Data>(&p)) {
      ISC_DATE x = CodificaData(data->v);
      v.sqltype = SQL_TYPE_DATE | 1;
      guarda(&x, sizeof x);
    } else if (auto* hora = std::get_if<Hora>(&p)) {
      ISC_TIME x = CodificaHora(hora->v);
      v.sqltype = SQL_TYPE_TIME | 1;
      guarda(&x, sizeof x);
    } else if (auto* dh = std::get_if<DataHora>(&p)) {
      // The timestamp joins the encoded date and the encoded time of the same value.
      ISC_TIMESTAMP x{CodificaData(*dh), CodificaHora(*dh)};
      v.sqltype = SQL_TIMESTAMP | 1;
      guarda(&x, sizeof x);
    } else if (auto* b = std::get_if<IdBlob>(&p)) {
      ISC_QUAD q;
      q.gds_quad_high = static_cast<ISC_LONG>(b->alto);
      q.gds_quad_low = b->baixo;
      v.sqltype = SQL_BLOB | 1;
      guarda(&q, sizeof q);
    }
  }
}

void Comando::executa(const std::vector<Valor>& parametros) {
  // A cursor left open by an earlier run is closed before the new parameters are bound.
  fechaCursor();
  liga(parametros);
  Status st;
  const unsigned short dialeto = static_cast<unsigned short>(t_.anexo().dialeto());
  XSQLDA* entrada = entrada_->da->sqld > 0 ? entrada_->da : nullptr;
  // A select only opens the cursor, and its rows are then read through proxima.
  if (select_) {
    isc_dsql_execute(&st, t_.handle(), &h_, dialeto, entrada);
    Verifica(st);
    cursorAberto_ = true;
  } else {
    XSQLDA* saida = saida_->da->sqld > 0 ? saida_->da : nullptr;  // EXECUTE PROCEDURE, RETURNING
    isc_dsql_execute2(&st, t_.handle(), &h_, dialeto, entrada, saida);
    Verifica(st);
    // The one row such a statement returns is read into linha_ straight away.
    if (saida) leLinha();
  }
}

void Comando::executaLinhaUnica(const std::vector<Valor>& parametros) {
  fechaCursor();
  liga(parametros);
  Status st;
  XSQLDA* entrada = entrada_->da->sqld > 0 ? entrada_->da : nullptr;
  // The output area is always passed, so the statement runs as a singleton and its row is read at
  // once.
  isc_dsql_execute2(&st, t_.handle(), &h_, static_cast<unsigned short>(t_.anexo().dialeto()), entrada, saida_->da);
  Verifica(st);
  leLinha();
}

bool Comando::proxima() {
  // Without an open cursor there is nothing to fetch.
  if (!cursorAberto_) return false;
  Status st;
  ISC_STATUS r = isc_dsql_fetch(&st, &h_, static_cast<unsigned short>(t_.anexo().dialeto()), saida_->da);
  // Fetch returns 100 after the last row. The cursor is closed then, so any later call returns
  // false.
  if (r == 100) {
    fechaCursor();
    return false;
  }
  Verifica(st);
  leLinha();
  return true;
}

void Comando::fechaCursor() {
  if (!cursorAberto_) return;
  Status st;
  // DSQL_close closes the cursor but keeps the statement prepared for the next executa.
  isc_dsql_free_statement(&st, &h_, DSQL_close);
  cursorAberto_ = false;
}

std::size_t Comando::colunas() const { return nomes_.size(); }
const std::string& Comando::nome(std::size_t i) const { return nomes_.at(i); }

const Valor& Comando::valor(const std::string& coluna) const {
  // Names must match exactly, case included. The first matching column wins, and a missing name
  // throws ErroDataset.
  for (std::size_t i = 0; i < nomes_.size(); ++i)
    if (nomes_[i] == coluna) return linha_.at(i);
  throw errors::ErroDataset("Campo '" + coluna + "' não encontrado");
}

void Comando::leLinha() {
  const bool converte = ConverteTexto(t_.anexo().charset());
  // Every column starts as monostate, and a NULL column or an unknown type leaves it that way.
  linha_.assign(nomes_.size(), std::monostate{});
  for (int i = 0; i < saida_->da->sqld; ++i) {
    const XSQLVAR& v = saida_->da->sqlvar[i];
    Valor& r = linha_[static_cast<std::size_t>(i)];
    // A nullable column with a negative indicator is NULL.
    if ((v.sqltype & 1) && *v.sqlind < 0) continue;
    const char* p = v.sqldata;
    auto texto = [&](const char* s, std::size_t n) {
      std::string t(s, n);
      // OCTETS text is returned as raw bytes; other text is converted back to UTF-8 when the
      // charset calls for it.
      r = converte && v.sqlsubtype != kCharsetOctets ? platform::Win1252ParaUtf8(t) : t;
    };
    switch (v.sqltype & ~1) {
      case SQL_TEXT:
        // A CHAR keeps its full declared width, trailing padding included.
        texto(p, static_cast<std::size_t>(v.sqllen));
        break;
      case SQL_VARYING: {
        unsigned short n;
        // VARCHAR data starts with its length in two bytes.
        std::memcpy(&n, p, 2);
        texto(p + 2, n);
        break;
      }
      case SQL_SHORT: {
        short x;
        std::memcpy(&x, p, sizeof x);
        // A negative scale turns the integer into a double: 12345 at scale -2 becomes 123.45.
        r = v.sqlscale < 0 ? Valor(Escala(x, v.sqlscale)) : Valor(std::int64_t{x});
        break;
      }
      case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, p, sizeof x);
        r = v.sqlscale < 0 ? Valor(Escala(x, v.sqlscale)) : Valor(std::int64_t{x});
        break;
      }
      case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, p, sizeof x);
        r = v.sqlscale < 0 ? Valor(Escala(x, v.sqlscale)) : Valor(std::int64_t{x});
        break;
      }
      case SQL_FLOAT: {
        float x;
        std::memcpy(&x, p, sizeof x);
        r = static_cast<double>(x);
        break;
      }
      case SQL_DOUBLE: {
        double x;
        std::memcpy(&x, p, sizeof x);
        r = x;
        break;
      }
      case SQL_BOOLEAN:
        // A boolean becomes 1 or 0.
        r = std::int64_t{*p != 0};
        break;
      case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, p, sizeof x);
        r = Data{DecodificaData(x)};
        break;
      }
      case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, p, sizeof x);
        r = Hora{DecodificaHora(x)};
        break;
      }
      case SQL_TIMESTAMP: {
        ISC_TIMESTAMP x;
        std::memcpy(&x, p, sizeof x);
        DataHora d = DecodificaData(x.timestamp_date);
        DataHora h = DecodificaHora(x.timestamp_time);
        // The date comes from the date half, and the clock fields and milliseconds come from the
        // time half.
        d.hora = h.hora;
        d.minuto = h.minuto;
        d.segundo = h.segundo;
        d.milissegundo = h.milissegundo;
        r = d;
        break;
      }
      case SQL_BLOB: {
        ISC_QUAD q;
        std::memcpy(&q, p, sizeof q);
        r = IdBlob{static_cast<std::uint32_t>(q.gds_quad_high), q.gds_quad_low};
        break;
      }
      default:
        break;
    }
  }
}

// ---------------------------------------------------------------- Blobs

BlobEscrita::BlobEscrita(Transacao& t) : t_(t) {
  Status st;
  ISC_QUAD q{};
  // The blob id is known as soon as the blob is created, before any data is written.
  isc_create_blob2(&st, t_.anexo().handle(), t_.handle(), &h_, &q, 0, nullptr);
  Verifica(st);
  id_ = IdBlob{static_cast<std::uint32_t>(q.gds_quad_high), q.gds_quad_low};
}

BlobEscrita::~BlobEscrita() {
  // A blob that was never closed is cancelled.
  if (h_ == 0) return;
  Status st;
  isc_cancel_blob(&st, &h_);
}

void BlobEscrita::escreve(const char* dados, std::size_t n) {
  while (n > 0) {
    // Data goes in pieces of at most kSegmentoMax, so 150000 bytes go as 65535, 65535 and 18930.
    const std::size_t parte = std::min(n, kSegmentoMax);
    Status st;
    isc_put_segment(&st, &h_, static_cast<unsigned short>(parte), dados);
    Verifica(st);
    dados += parte;
    n -= parte;
  }
}

IdBlob BlobEscrita::fecha() {
  Status st;
  isc_close_blob(&st, &h_);
  Verifica(st);
  // Zeroing the handle keeps the destructor from cancelling a closed blob. The returned id can be
  // bound as an IdBlob parameter to store the blob in a row.
  h_ = 0;
  return id_;
}

std::string LeBlob(Transacao& t, const IdBlob& id) {
  Status st;
  isc_blob_handle h = 0;
  ISC_QUAD q;
  q.gds_quad_high = static_cast<ISC_LONG>(id.alto);
  q.gds_quad_low = id.baixo;
  isc_open_blob2(&st, t.anexo().handle(), t.handle(), &h, &q, 0, nullptr);
  Verifica(st);
  std::string r;
  std::vector<char> buf(kSegmentoMax);
  for (;;) {
    unsigned short lidos = 0;
    ISC_STATUS s = isc_get_segment(&st, &h, &lidos, static_cast<unsigned short>(buf.size()), buf.data());
    // isc_segstr_eof ends the blob. isc_segment means only part of a segment fit in buf, and the
    // next pass reads the rest.
    if (s == isc_segstr_eof) break;
    if (s != 0 && s != isc_segment) {
      // On any other status the blob is closed, and the status of the failed read is raised.
      Status fim;
      isc_close_blob(&fim, &h);
      Verifica(st);
    }
    r.append(buf.data(), lidos);
  }
  // The status of the final close is not checked.
  isc_close_blob(&st, &h);
  return r;
}

// ---------------------------------------------------------------- Servico

namespace {

// Service-start buffer: arguments carry two-byte lengths.
void Argumento(std::string& spb, char tag, const std::string& v) {
  spb.push_back(tag);
  // The length takes two bytes, least significant first, so a value may be longer than 255 bytes.
  spb.push_back(static_cast<char>(v.size() & 0xFF));
  spb.push_back(static_cast<char>((v.size() >> 8) & 0xFF));
  spb += v;
}

std::string LeTexto2(const char*& p, const char* fim) {
  // Each text is a two-byte length followed by its bytes. A reply shorter than it claims throws
  // ErroBanco.
  if (fim - p < 2) throw errors::ErroBanco("Resposta do serviço truncada");
  std::size_t n = static_cast<std::size_t>(isc_vax_integer(p, 2));
  p += 2;
  if (static_cast<std::size_t>(fim - p) < n) throw errors::ErroBanco("Resposta do serviço truncada");
  std::string s(p, n);
  p += n;
  return s;
}

}  // namespace

Servico::Servico(const std::string& servidor, const std::string& usuario, const std::string& senha) {
  // An empty server means the local services manager; otherwise the name is like
  // "host/3050:service_mgr".
  std::string nome = servidor.empty() ? "service_mgr" : servidor + ":service_mgr";
  std::string b;
  b.push_back(isc_spb_version);
  b.push_back(isc_spb_current_version);
  auto item = [&b](char tag, const std::string& v) {
    b.push_back(tag);
    // Uses the same one-byte-length form as Bloco, with values cut to 255 bytes.
    b.push_back(static_cast<char>(std::min<std::size_t>(v.size(), 255)));
    b.append(v, 0, 255);
  };
  item(isc_spb_user_name, usuario);
  item(isc_spb_password, senha);
  Status st;
  isc_service_attach(&st, static_cast<unsigned short>(nome.size()), nome.c_str(), &h_,
                     static_cast<unsigned short>(b.size()), b.data());
  Verifica(st);
}

Servico::~Servico() {
  if (h_ == 0) return;
  Status st;
  isc_service_detach(&st, &h_);
}

void Servico::inicia(const std::string& spb) {
  Status st;
  isc_service_start(&st, &h_, nullptr, static_cast<unsigned short>(spb.size()), spb.data());
  Verifica(st);
}

std::string Servico::consulta(char item) {
  std::vector<char> resp(32 * 1024);  // the length travels as 16 bits
  Status st;
  isc_service_query(&st, &h_, nullptr, 0, nullptr, 1, &item, static_cast<unsigned short>(resp.size()), resp.data());
  Verifica(st);
  // The whole buffer is returned, unused tail included, and callers parse it by its tags.
  return std::string(resp.data(), resp.size());
}

std::vector<std::string> Servico::usuarios() {
  // The display-users action must be started before its result can be queried.
  inicia(std::string(1, isc_action_svc_display_user));
  const std::string resp = consulta(isc_info_svc_get_users);
  std::vector<std::string> nomes;
  const char* p = resp.data();
  const char* fim = p + resp.size();
  if (p == fim || *p != isc_info_svc_get_users) return nomes;
  ++p;
  // The list length follows the tag in two bytes and is clamped to the end of the reply.
  const char* fimLista = p + 2 + isc_vax_integer(p, 2);
  p += 2;
  fimLista = std::min(fimLista, fim);
  while (p < fimLista) {
    const char tag = *p++;
    switch (tag) {
      case isc_spb_sec_username:
        nomes.push_back(LeTexto2(p, fimLista));
        break;
      case isc_spb_sec_firstname:
      case isc_spb_sec_middlename:
      case isc_spb_sec_lastname:
      case isc_spb_sec_groupname:
      case isc_spb_sec_password:
        LeTexto2(p, fimLista);
        break;
      case isc_spb_sec_userid:
      case isc_spb_sec_groupid:
      case isc_spb_sec_admin:
        // A numeric item carries a fixed four-byte value and no length.
        p += 4;
        break;
      default:
        p = fimLista;
        break;  // isc_info_end or an item we do not know
    }
  }
  return nomes;
}

void Servico::adicionaUsuario(const std::string& nome, const std::string& senha) {
  std::string spb(1, isc_action_svc_add_user);
  Argumento(spb, isc_spb_sec_username, nome);
  Argumento(spb, isc_spb_sec_password, senha);
  // The name fields are sent empty.
  Argumento(spb, isc_spb_sec_firstname, "");
  Argumento(spb, isc_spb_sec_middlename, "");
  Argumento(spb, isc_spb_sec_lastname, "");
  inicia(spb);
  consulta(isc_info_svc_line);  // waits for the service to finish
}

void Servico::removeUsuario(const std::string& nome) {
  std::string spb(1, isc_action_svc_delete_user);
  Argumento(spb, isc_spb_sec_username, nome);
  inicia(spb);
  // The query returns only when the deletion has finished.
  consulta(isc_info_svc_line);
}

std::string Servico::versaoServidor() {
  // The version is a query item on its own, so no action is started first.
  const std::string resp = consulta(isc_info_svc_server_version);
  const char* p = resp.data();
  const char* fim = p + resp.size();
  // The result is empty text when the reply does not start with the version tag.
  if (p == fim || *p != isc_info_svc_server_version) return "";
  ++p;
  return LeTexto2(p, fim);
}

}  // namespace kova::store::fb

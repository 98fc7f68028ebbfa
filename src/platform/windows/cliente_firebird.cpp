/*
 * Loads the Firebird client library the first time any client function is called, and forwards
 * each call to the matching export. Biblioteca loads the library at most once, using the path
 * chosen by ProcuraClienteFirebird. Funcao resolves one export by name. Each wrapper keeps its
 * resolved pointer in a function-local static, so the name lookup runs on that wrapper's first
 * call only. isc_start_transaction is the one wrapper that reshapes its arguments: it packs its
 * variadic list into the array that isc_start_multiple takes.
 */
#include "platform/cliente_firebird.h"

#include <ibase.h>

#include <cstdarg>
#include <mutex>

#include "platform/ambiente.h"
#include "platform/arquivos.h"
#include "platform/windows/sistema.h"

// The Firebird client, fbclient.dll, loaded when first used instead of linked:
// the program starts without it, and only the store needs it. Each function of
// the client API that the store calls is defined here and passes the call on;
// without the library, calls that report through a status vector fail with
// "unavailable database".
namespace kova::platform {

namespace {

// uma guards the single load attempt and biblioteca holds its result. biblioteca stays null when
// no client file is found or the load fails, and that outcome is kept for the rest of the process:
// the load is never retried.
std::once_flag uma;
HMODULE biblioteca = nullptr;

// std::call_once makes concurrent first callers wait for the one load, and every later call just
// returns the cached handle. With an absolute path, LOAD_WITH_ALTERED_SEARCH_PATH makes Windows
// look for the DLL's own dependencies in its folder first.
HMODULE Biblioteca() {
  std::call_once(uma, [] {
    if (const auto p = ProcuraClienteFirebird())
      biblioteca = ::LoadLibraryExW(p->c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  });
  return biblioteca;
}

// Returns null when the library is absent or the export is missing. The cast goes through void* to
// turn GetProcAddress's FARPROC into the exact pointer type F.
template <typename F>
F Funcao(const char* nome) {
  HMODULE b = Biblioteca();
  return b ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(b, nome))) : nullptr;
}

// Fills the smallest status vector the client uses: the gds marker, the isc_unavailable code, then
// end. Callers that inspect the vector and callers that test the return value both see a failure,
// just as with a real error. A null status vector is tolerated.
ISC_STATUS Indisponivel(ISC_STATUS* status) {
  if (status) {
    status[0] = isc_arg_gds;
    status[1] = isc_unavailable;
    status[2] = isc_arg_end;
  }
  return isc_unavailable;
}

}  // namespace

std::optional<std::filesystem::path> ProcuraClienteFirebird() {
  const std::filesystem::path proprio = ExecutavelAtual().parent_path() / kArquivoClienteFirebird;
  if (ArquivoExiste(proprio)) return proprio;
  const auto raiz = AmbienteSistema().variavel("SystemRoot");
  if (!raiz || raiz->empty()) return std::nullopt;
  const std::filesystem::path sistema = std::filesystem::path(*raiz) / "System32" / kArquivoClienteFirebird;
  if (ArquivoExiste(sistema)) return sistema;
  return std::nullopt;
}

}  // namespace kova::platform

using kova::platform::Funcao;
using kova::platform::Indisponivel;

extern "C" {

ISC_STATUS ISC_EXPORT isc_attach_database(ISC_STATUS* a0, short a1, const ISC_SCHAR* a2, isc_db_handle* a3, short a4,
                                          const ISC_SCHAR* a5) {
  // The static is initialised once and the initialisation is thread-safe. A null pointer is cached
  // as well, so if the library is missing at the first call, this function keeps reporting
  // unavailable.
  static const auto f = Funcao<decltype(&isc_attach_database)>("isc_attach_database");
  // When the export could not be resolved, the status vector passed in receives the unavailable
  // error.
  return f ? f(a0, a1, a2, a3, a4, a5) : Indisponivel(a0);
}

// Without the library nothing reads the status: its text stays empty.
ISC_LONG ISC_EXPORT fb_interpret(ISC_SCHAR* a0, unsigned int a1, const ISC_STATUS** a2) {
  static const auto f = Funcao<decltype(&fb_interpret)>("fb_interpret");
  return f ? f(a0, a1, a2) : 0;
}

ISC_STATUS ISC_EXPORT isc_cancel_blob(ISC_STATUS* a0, isc_blob_handle* a1) {
  static const auto f = Funcao<decltype(&isc_cancel_blob)>("isc_cancel_blob");
  return f ? f(a0, a1) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_close_blob(ISC_STATUS* a0, isc_blob_handle* a1) {
  static const auto f = Funcao<decltype(&isc_close_blob)>("isc_close_blob");
  return f ? f(a0, a1) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* a0, isc_tr_handle* a1) {
  static const auto f = Funcao<decltype(&isc_commit_transaction)>("isc_commit_transaction");
  return f ? f(a0, a1) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_create_blob2(ISC_STATUS* a0, isc_db_handle* a1, isc_tr_handle* a2, isc_blob_handle* a3,
                                       ISC_QUAD* a4, short a5, const ISC_SCHAR* a6) {
  static const auto f = Funcao<decltype(&isc_create_blob2)>("isc_create_blob2");
  return f ? f(a0, a1, a2, a3, a4, a5, a6) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_create_database(ISC_STATUS* a0, short a1, const ISC_SCHAR* a2, isc_db_handle* a3, short a4,
                                          const ISC_SCHAR* a5, short a6) {
  static const auto f = Funcao<decltype(&isc_create_database)>("isc_create_database");
  return f ? f(a0, a1, a2, a3, a4, a5, a6) : Indisponivel(a0);
}

// Calls that have no status vector just do nothing without the library, leaving the output
// structure exactly as the caller passed it.
void ISC_EXPORT isc_decode_sql_date(const ISC_DATE* a0, void* a1) {
  static const auto f = Funcao<decltype(&isc_decode_sql_date)>("isc_decode_sql_date");
  if (f) f(a0, a1);
}

void ISC_EXPORT isc_decode_sql_time(const ISC_TIME* a0, void* a1) {
  static const auto f = Funcao<decltype(&isc_decode_sql_time)>("isc_decode_sql_time");
  if (f) f(a0, a1);
}

ISC_STATUS ISC_EXPORT isc_detach_database(ISC_STATUS* a0, isc_db_handle* a1) {
  static const auto f = Funcao<decltype(&isc_detach_database)>("isc_detach_database");
  return f ? f(a0, a1) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_drop_database(ISC_STATUS* a0, isc_db_handle* a1) {
  static const auto f = Funcao<decltype(&isc_drop_database)>("isc_drop_database");
  return f ? f(a0, a1) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_dsql_allocate_statement(ISC_STATUS* a0, isc_db_handle* a1, isc_stmt_handle* a2) {
  static const auto f = Funcao<decltype(&isc_dsql_allocate_statement)>("isc_dsql_allocate_statement");
  return f ? f(a0, a1, a2) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_dsql_describe(ISC_STATUS* a0, isc_stmt_handle* a1, unsigned short a2, XSQLDA* a3) {
  static const auto f = Funcao<decltype(&isc_dsql_describe)>("isc_dsql_describe");
  return f ? f(a0, a1, a2, a3) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_dsql_describe_bind(ISC_STATUS* a0, isc_stmt_handle* a1, unsigned short a2, XSQLDA* a3) {
  static const auto f = Funcao<decltype(&isc_dsql_describe_bind)>("isc_dsql_describe_bind");
  return f ? f(a0, a1, a2, a3) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* a0, isc_tr_handle* a1, isc_stmt_handle* a2, unsigned short a3,
                                       const XSQLDA* a4) {
  static const auto f = Funcao<decltype(&isc_dsql_execute)>("isc_dsql_execute");
  return f ? f(a0, a1, a2, a3, a4) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS* a0, isc_tr_handle* a1, isc_stmt_handle* a2, unsigned short a3,
                                        const XSQLDA* a4, const XSQLDA* a5) {
  static const auto f = Funcao<decltype(&isc_dsql_execute2)>("isc_dsql_execute2");
  return f ? f(a0, a1, a2, a3, a4, a5) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute_immediate(ISC_STATUS* a0, isc_db_handle* a1, isc_tr_handle* a2,
                                                 unsigned short a3, const ISC_SCHAR* a4, unsigned short a5,
                                                 const XSQLDA* a6) {
  static const auto f = Funcao<decltype(&isc_dsql_execute_immediate)>("isc_dsql_execute_immediate");
  return f ? f(a0, a1, a2, a3, a4, a5, a6) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS* a0, isc_stmt_handle* a1, unsigned short a2, const XSQLDA* a3) {
  static const auto f = Funcao<decltype(&isc_dsql_fetch)>("isc_dsql_fetch");
  return f ? f(a0, a1, a2, a3) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_dsql_free_statement(ISC_STATUS* a0, isc_stmt_handle* a1, unsigned short a2) {
  static const auto f = Funcao<decltype(&isc_dsql_free_statement)>("isc_dsql_free_statement");
  return f ? f(a0, a1, a2) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* a0, isc_tr_handle* a1, isc_stmt_handle* a2, unsigned short a3,
                                       const ISC_SCHAR* a4, unsigned short a5, XSQLDA* a6) {
  static const auto f = Funcao<decltype(&isc_dsql_prepare)>("isc_dsql_prepare");
  return f ? f(a0, a1, a2, a3, a4, a5, a6) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_dsql_sql_info(ISC_STATUS* a0, isc_stmt_handle* a1, short a2, const ISC_SCHAR* a3, short a4,
                                        ISC_SCHAR* a5) {
  static const auto f = Funcao<decltype(&isc_dsql_sql_info)>("isc_dsql_sql_info");
  return f ? f(a0, a1, a2, a3, a4, a5) : Indisponivel(a0);
}

// As with decoding, the ISC_DATE output is left untouched when the library is missing.
void ISC_EXPORT isc_encode_sql_date(const void* a0, ISC_DATE* a1) {
  static const auto f = Funcao<decltype(&isc_encode_sql_date)>("isc_encode_sql_date");
  if (f) f(a0, a1);
}

void ISC_EXPORT isc_encode_sql_time(const void* a0, ISC_TIME* a1) {
  static const auto f = Funcao<decltype(&isc_encode_sql_time)>("isc_encode_sql_time");
  if (f) f(a0, a1);
}

ISC_STATUS ISC_EXPORT isc_get_segment(ISC_STATUS* a0, isc_blob_handle* a1, unsigned short* a2, unsigned short a3,
                                      ISC_SCHAR* a4) {
  static const auto f = Funcao<decltype(&isc_get_segment)>("isc_get_segment");
  return f ? f(a0, a1, a2, a3, a4) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_open_blob2(ISC_STATUS* a0, isc_db_handle* a1, isc_tr_handle* a2, isc_blob_handle* a3,
                                     ISC_QUAD* a4, ISC_USHORT a5, const ISC_UCHAR* a6) {
  static const auto f = Funcao<decltype(&isc_open_blob2)>("isc_open_blob2");
  return f ? f(a0, a1, a2, a3, a4, a5, a6) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_put_segment(ISC_STATUS* a0, isc_blob_handle* a1, unsigned short a2, const ISC_SCHAR* a3) {
  static const auto f = Funcao<decltype(&isc_put_segment)>("isc_put_segment");
  return f ? f(a0, a1, a2, a3) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS* a0, isc_tr_handle* a1) {
  static const auto f = Funcao<decltype(&isc_rollback_transaction)>("isc_rollback_transaction");
  return f ? f(a0, a1) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_service_attach(ISC_STATUS* a0, unsigned short a1, const ISC_SCHAR* a2, isc_svc_handle* a3,
                                         unsigned short a4, const ISC_SCHAR* a5) {
  static const auto f = Funcao<decltype(&isc_service_attach)>("isc_service_attach");
  return f ? f(a0, a1, a2, a3, a4, a5) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_service_detach(ISC_STATUS* a0, isc_svc_handle* a1) {
  static const auto f = Funcao<decltype(&isc_service_detach)>("isc_service_detach");
  return f ? f(a0, a1) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_service_query(ISC_STATUS* a0, isc_svc_handle* a1, isc_resv_handle* a2, unsigned short a3,
                                        const ISC_SCHAR* a4, unsigned short a5, const ISC_SCHAR* a6, unsigned short a7,
                                        ISC_SCHAR* a8) {
  static const auto f = Funcao<decltype(&isc_service_query)>("isc_service_query");
  return f ? f(a0, a1, a2, a3, a4, a5, a6, a7, a8) : Indisponivel(a0);
}

ISC_STATUS ISC_EXPORT isc_service_start(ISC_STATUS* a0, isc_svc_handle* a1, isc_resv_handle* a2, unsigned short a3,
                                        const ISC_SCHAR* a4) {
  static const auto f = Funcao<decltype(&isc_service_start)>("isc_service_start");
  return f ? f(a0, a1, a2, a3, a4) : Indisponivel(a0);
}

// Returns 0 without the library, so any length or number parsed from an info buffer reads as zero.
ISC_LONG ISC_EXPORT isc_vax_integer(const ISC_SCHAR* a0, short a1) {
  static const auto f = Funcao<decltype(&isc_vax_integer)>("isc_vax_integer");
  return f ? f(a0, a1) : 0;
}

// Variadic in the API: count, then (database, TPB length, TPB) per database;
// passed on as isc_start_multiple's array.
ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS* status, isc_tr_handle* transacao, short quantos, ...) {
  // The export is resolved under a different name and signature: isc_start_multiple takes the
  // count followed by one pointer to an array of entries.
  static const auto f =
      Funcao<ISC_STATUS(ISC_EXPORT*)(ISC_STATUS*, isc_tr_handle*, short, void*)>("isc_start_multiple");
  if (!f) return Indisponivel(status);
  // One entry per database, in the order isc_start_multiple reads them: handle pointer, TPB
  // length, TPB pointer.
  struct Teb {
    isc_db_handle* banco;
    ISC_LONG tamanho;
    const ISC_SCHAR* tpb;
  };
  Teb tebs[16];
  // A count outside 0..16 would overrun tebs, so it is reported as unavailable instead. A count of
  // zero passes on an empty array.
  if (quantos < 0 || quantos > 16) return Indisponivel(status);
  va_list a;
  va_start(a, quantos);
  for (short i = 0; i < quantos; ++i) {
    tebs[i].banco = va_arg(a, isc_db_handle*);
    // The TPB length is read as int because a short passed through "..." is promoted to int.
    tebs[i].tamanho = static_cast<ISC_LONG>(va_arg(a, int));
    tebs[i].tpb = va_arg(a, const ISC_SCHAR*);
  }
  va_end(a);
  return f(status, transacao, quantos, tebs);
}

}  // extern "C"

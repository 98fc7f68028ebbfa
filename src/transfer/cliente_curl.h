#pragma once
// What the HTTP and FTP transfers share: a libcurl handle, the progress
// events of the client, streaming into a file with a read time-out, and
// curl errors turned into errors::Erro with Portuguese texts.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "errors/erro.h"

namespace kova::integrity {
class ResumoEmParalelo;
}

namespace kova::transfer {

// Work events of the client (WorkBegin/Work/WorkEnd) and the cancel request.
class EventosTrabalho {
 public:
  virtual ~EventosTrabalho() = default;
  virtual void WorkBegin(std::int64_t /*total: 0 when unknown*/) {}
  virtual void Work(std::int64_t /*bytes so far*/) {}
  virtual void WorkEnd() {}
  // Asked at every progress point; true aborts the transfer.
  virtual bool Cancelado() const { return false; }
};

// Settings every transfer shares (renovador.ini).
struct OpcoesTransferencia {
  // A transfer that receives nothing for this long is aborted.
  int tempoLimiteLeituraMs = 300 * 1000;
  // Fewer than `taxaMinima` bytes/s for `tempoTaxaMinima` seconds is a stall
  // (0 in either: no such rule).
  long taxaMinima = 1024;
  long tempoTaxaMinima = 60;
  // A body larger than this many bytes is refused (0: no bound besides the
  // free-space reserve).
  std::uint64_t limiteBytes = 0;
  // Certificate authorities trusted besides the system's: a PEM file, or a
  // folder of them (.pem, .crt); empty: the system's alone. Certificates are
  // always checked.
  std::string certificadosCA;
  // Asks every cache on the way for a fresh copy (HTTP), instead of one it holds.
  bool copiaNova = false;
};

// A transfer cut short by the connection or by the server's silence (read
// time-out, stall, connection lost): what arrived may be continued.
class TransferenciaInterrompida : public errors::Erro {
 public:
  using Erro::Erro;
};

// Redirects followed by an HTTP transfer, between http and https only.
inline constexpr long kRedirecionamentos = 5;

// How a transfer into a file ended.
enum class FimTransferencia { Completa, Cancelada, Falhou };

// Options of one transfer into a file.
struct Recepcao {
  // Fed with every byte of the file, also those already in it when resuming.
  integrity::ResumoEmParalelo* resumo = nullptr;
  // > 0: the file already holds this many bytes and the request asked for the
  // rest (a Range). A 206 answer from that offset is appended; any other 2xx
  // answer replaces the file from its start (and restarts the hash).
  std::int64_t inicio = 0;
};

class ClienteCurl {
 public:
  explicit ClienteCurl(const OpcoesTransferencia& op);
  ~ClienteCurl();
  ClienteCurl(const ClienteCurl&) = delete;
  ClienteCurl& operator=(const ClienteCurl&) = delete;

  void* handle() const;  // the CURL*, for the protocol's own options

  // An HTTP proxy (port already a number) with basic authentication.
  void DefineProxy(const std::string& host, long porta, const std::string& usuario, const std::string& senha);
  // The address of the last answer (after redirects).
  std::string enderecoFinal() const;

  // Performs the request set up on the handle, writing the body to `destino`
  // (created or replaced). With `exigeHttp2xx`, any status outside 200-299 is
  // an error and nothing of its body is kept. Raises errors::Erro on failure;
  // returns Cancelada when `eventos` asked for it.
  FimTransferencia RecebeEm(const std::filesystem::path& destino, EventosTrabalho* eventos, bool exigeHttp2xx,
                            const Recepcao& recepcao = {});
  // The last HTTP status received; 0 before any.
  long codigoHttp() const;
  // Performs a request without a body (NOBODY). Raises errors::Erro.
  void ExecutaSemCorpo();
  // Content length after ExecutaSemCorpo; -1 when unknown.
  std::int64_t tamanho() const;

  struct Estado;  // of one request; for the callbacks

 private:
  void Prepara(Estado& e);
  [[noreturn]] void Falha(int codigo, const Estado& e) const;
  std::string TextoDaFalha(int codigo) const;
  std::string TextoDoStatus(long status, bool conexaoProxy) const;
  std::string Servidor() const;  // host (and port) of the request, or the proxy's
  void* h_;
  OpcoesTransferencia op_;
  std::string proxy_;  // "host:port" of the proxy; empty: direct
  std::unique_ptr<char[]> erro_;
};

// Deletes `p` if it exists; false when it exists and could not be deleted.
bool ApagaSeExiste(const std::filesystem::path& p);
// Windows MoveFile semantics: fails (false) when `para` exists.
bool RenomeiaSemSobrescrever(const std::filesystem::path& de, const std::filesystem::path& para);
// The temporary name of a download in progress, beside its destination.
std::filesystem::path NomeParcial(const std::filesystem::path& destino);

}  // namespace kova::transfer

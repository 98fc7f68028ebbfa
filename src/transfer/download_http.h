#pragma once
// The HTTP client module: one GET into a file, with the fixed settings of the
// updater's requests and an optional proxy with basic authentication.
#include <string>

#include "transfer/cliente_curl.h"

namespace kova::transfer {

class TdmDownload {
 public:
  explicit TdmDownload(const OpcoesTransferencia& op = {});

  // The proxy values as typed. A blank (trimmed) host means a direct
  // connection; a blank port means 80; a port that is not a whole number
  // raises ErroConversao.
  void AplicaProxy(const std::string& vServidorProxy, const std::string& vPortaProxy, const std::string& vUsuarioProxy,
                   const std::string& vSenhaProxy);
  void DefineEventos(EventosTrabalho* eventos) { eventos_ = eventos; }

  // Fetches `url` into `arq`. An existing `arq` is deleted first ("O download
  // não será iniciado enquanto o Programa estiver sendo Utilizado" when it
  // cannot be). The body goes to a temporary file beside `arq`, renamed into
  // place only when the whole body arrived. True when written; every failure
  // raises errors::Erro. Up to kRedirecionamentos redirects between http and
  // https are followed; any other status outside 200-299 is an error.
  // With `resumo` (the published SHA-256 of the file) the body is hashed while
  // it streams, an interrupted transfer (TransferenciaInterrompida) keeps its
  // temporary file, and the next call continues it with a Range request (a
  // whole transfer when the server ignores ranges); any other failure drops
  // it. A continued file whose hash differs is fetched once more whole. The
  // caller judges the result by resumoRecebido().
  bool DownloadHTTP(const std::string& url, const std::string& arq, const std::string& resumo = "");
  // SHA-256 of the file written by the last DownloadHTTP with a `resumo`.
  const std::string& resumoRecebido() const { return resumoRecebido_; }
  // Where the last DownloadHTTP's file came from when redirects moved it; empty otherwise.
  const std::string& enderecoFinal() const { return enderecoFinal_; }

 private:
  FimTransferencia RecebeContinuando(const std::filesystem::path& parcial, bool continuar);
  ClienteCurl cliente_;
  bool copiaNova_;
  EventosTrabalho* eventos_ = nullptr;
  std::string resumoRecebido_;
  std::string enderecoFinal_;
};

// The request's URL with blanks, control characters and bytes above 127
// percent-encoded (the names come from the catalog).
std::string CodificaUrl(const std::string& url);

// The four request headers sent with every GET.
inline constexpr const char* kAccept = "Accept: text/html, */*";
inline constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
inline constexpr const char* kCacheControl = "Cache-Control: no-store";
inline constexpr const char* kContentType = "Content-Type: text/html";
// With OpcoesTransferencia::copiaNova: "no-store" alone keeps a cache from
// storing the answer, not from serving a copy it already holds.
inline constexpr const char* kCacheControlNova = "Cache-Control: no-store, no-cache";
inline constexpr const char* kPragmaNova = "Pragma: no-cache";

}  // namespace kova::transfer

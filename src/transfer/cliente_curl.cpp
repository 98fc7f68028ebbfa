/*
 * Drives one libcurl easy handle for downloads. The constructor sets the options every request
 * shares. Each RecebeEm or ExecutaSemCorpo call builds a fresh Estado, and Prepara hands it to the
 * header, body and progress callbacks. Those callbacks record what happened in the Estado's flags
 * and return values that make curl stop. After curl_easy_perform returns, Falha checks those flags
 * before the curl code and raises errors::Erro or TransferenciaInterrompida with a Portuguese
 * text. For a resumed download, DecideContinuacao judges the answer on the first body piece: it
 * either appends from the asked offset or truncates the file and starts over.
 */
#include "transfer/cliente_curl.h"

#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "errors/erro.h"
#include "integrity/resumo.h"
#include "platform/escrita_segura.h"

namespace kova::transfer {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

// Lives on the stack of one RecebeEm or ExecutaSemCorpo call; curl reaches it only through the
// pointers Prepara sets, so it must outlive curl_easy_perform.
struct ClienteCurl::Estado {
  CURL* h = nullptr;
  std::FILE* arquivo = nullptr;  // null: the body is dropped
  fs::path destino;
  EventosTrabalho* eventos = nullptr;
  Recepcao recepcao;
  // Stays -1 when the answer has no Content-Range, so a 206 without one never matches a positive
  // offset.
  std::int64_t inicioRange = -1;  // start of the last Content-Range header
  bool exigeHttp2xx = false;
  bool iniciou = false;
  std::int64_t recebidos = 0;
  Relogio::time_point ultimoDado;
  std::chrono::milliseconds limite{0};
  std::uint64_t limiteBytes = 0;
  std::uint64_t cobertos = 0;  // bytes the last free-space check still covers
  // Set by the callbacks when they stop the transfer; Falha reads them before the curl code, which
  // would then only say the callback aborted.
  bool esgotado = false, cancelado = false, erroEscrita = false, statusRecusado = false;
  bool excedeu = false, semEspaco = false;
  std::string linhaStatus;
};

namespace {

CURL* Easy(void* h) { return static_cast<CURL*>(h); }

// Runs curl_global_init at most once per process, even when several clients are built from
// different threads.
void IniciaCurl() {
  static std::once_flag uma;
  std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long CodigoHttp(CURL* h) {
  long c = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &c);
  return c;
}

std::string SemFimDeLinha(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// Also refreshes ultimoDado, so headers count as activity for the read time-out. Returning the
// full size keeps curl going.
std::size_t AoCabecalho(char* dados, std::size_t tam, std::size_t n, void* p) {
  auto& e = *static_cast<ClienteCurl::Estado*>(p);
  std::size_t total = tam * n;
  e.ultimoDado = Relogio::now();
  std::string linha(dados, total);
  if (linha.rfind("HTTP/", 0) == 0) {
    // A status line begins each answer, including redirects and a proxy's CONNECT reply, so the
    // Range start of an earlier answer is forgotten here.
    e.linhaStatus = SemFimDeLinha(linha);
    e.inicioRange = -1;
  }
  long long inicio = 0;
  // The header name is matched without case. For "Content-Range: bytes 500-999/1000", inicioRange
  // becomes 500.
  if (strncasecmp(linha.c_str(), "Content-Range:", 14) == 0 &&
      std::sscanf(linha.c_str() + 14, " bytes %lld-", &inicio) == 1)
    e.inicioRange = inicio;
  return total;
}

// A resumed request: append on a 206 from the offset asked for, start over on
// a whole answer. False when the answer cannot be used.
bool DecideContinuacao(ClienteCurl::Estado& e) {
  // A fresh transfer needs no decision.
  if (e.recepcao.inicio <= 0) return true;
  if (CodigoHttp(e.h) == 206) {
    // A 206 from another offset would splice the wrong bytes onto the file.
    if (e.inicioRange != e.recepcao.inicio) return false;
    // Counts the bytes already on disk, so progress and limiteBytes cover the whole file.
    e.recebidos = e.recepcao.inicio;
    return true;
  }
  // Any other 2xx replaces the file. The stream is flushed before rewinding so no buffered bytes
  // land after the truncation.
  if (std::fflush(e.arquivo) != 0 || std::fseek(e.arquivo, 0, SEEK_SET) != 0) return false;
  if (::ftruncate(fileno(e.arquivo), 0) != 0) return false;
  if (e.recepcao.resumo) e.recepcao.resumo->FinalHex();  // starts over
  e.recepcao.inicio = 0;
  return true;
}

// libcurl hands the body over in pieces of 16 KiB: the file is written in
// blocks of this size, and its free space checked once per block.
constexpr std::size_t kBlocoArquivo = 1u << 20;

// The check covers the block ahead plus what the file's buffer still holds.
bool HaEspaco(ClienteCurl::Estado& e, std::size_t n) {
  // Pieces inside the space already checked cost no system call. For example, with 16384-byte
  // pieces the first check leaves 1048576 - 16384 = 1032192 covered, which is enough for 63 more
  // pieces.
  if (n <= e.cobertos) {
    e.cobertos -= n;
    return true;
  }
  const std::size_t bloco = std::max(n, kBlocoArquivo);
  try {
    // Asks for a whole extra block beyond the piece, for the bytes the stdio buffer still holds.
    // The library's Erro is turned into false, which AoReceber reports as semEspaco.
    platform::ExigeEspacoLivre(fileno(e.arquivo), bloco + kBlocoArquivo);
  } catch (const errors::Erro&) {
    return false;
  }
  e.cobertos = bloco - n;
  return true;
}

std::size_t AoReceber(char* dados, std::size_t tam, std::size_t n, void* p) {
  auto& e = *static_cast<ClienteCurl::Estado*>(p);
  std::size_t total = tam * n;
  e.ultimoDado = Relogio::now();
  // Only the first body piece checks the status and reports the total. An answer with an empty
  // body never reaches here; RecebeEm handles that case.
  if (!e.iniciou) {
    if (e.exigeHttp2xx) {
      long c = CodigoHttp(e.h);
      if (c < 200 || c >= 300 || !DecideContinuacao(e)) {
        e.statusRecusado = true;
        // Returning a count other than the one given makes curl abort with a write error, so
        // nothing of a refused body is written.
        return 0;
      }
    }
    e.iniciou = true;
    curl_off_t anunciado = -1;
    curl_easy_getinfo(e.h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &anunciado);
    // For a 206 the announced length is only the remainder. For example, with 400 bytes held and
    // 600 announced, WorkBegin gets 1000. After a restart, inicio is 0 and the length stays as
    // announced.
    if (anunciado > 0) anunciado += e.recepcao.inicio;
    if (e.eventos) e.eventos->WorkBegin(anunciado > 0 ? anunciado : 0);
  }
  // Checked before writing, so a body that would pass the limit leaves no part of the offending
  // piece in the file.
  if (e.limiteBytes && static_cast<std::uint64_t>(e.recebidos) + total > e.limiteBytes) {
    e.excedeu = true;
    return 0;
  }
  // ExecutaSemCorpo has no file, so pieces are neither checked nor written there.
  if (e.arquivo && !HaEspaco(e, total)) {
    e.semEspaco = true;
    return 0;
  }
  if (e.arquivo && std::fwrite(dados, 1, total, e.arquivo) != total) {
    e.erroEscrita = true;
    return 0;
  }
  // The hash sees exactly the bytes written, in order, after the bytes AtualizaArquivo already fed
  // it when resuming.
  if (e.recepcao.resumo) e.recepcao.resumo->Atualiza(dados, total);
  e.recebidos += static_cast<std::int64_t>(total);
  if (e.eventos) {
    e.eventos->Work(e.recebidos);
    if (e.eventos->Cancelado()) {
      e.cancelado = true;
      return 0;
    }
  }
  return total;
}

// curl calls this periodically even while no data flows, which is what lets the read time-out and
// a cancel act during silence. Returning 1 aborts the transfer.
int AoProgredir(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& e = *static_cast<ClienteCurl::Estado*>(p);
  if (e.eventos && e.eventos->Cancelado()) {
    e.cancelado = true;
    return 1;
  }
  // ultimoDado was set by Prepara and by every header or body piece, so the time-out measures
  // silence, not the length of the transfer.
  if (Relogio::now() - e.ultimoDado > e.limite) {
    e.esgotado = true;
    return 1;
  }
  return 0;
}

// Host and port of `url` ("host:port"); the URL itself when it does not parse.
std::string HostPorta(const std::string& url) {
  CURLU* u = curl_url();
  std::string r = url;
  char* host = nullptr;
  char* porta = nullptr;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_PORT, &porta, CURLU_DEFAULT_PORT) == CURLUE_OK)
    r = std::string(host) + ":" + porta;
  curl_free(host);
  curl_free(porta);
  curl_url_cleanup(u);
  return r;
}

std::string Informacao(CURL* h, CURLINFO i) {
  char* s = nullptr;
  curl_easy_getinfo(h, i, &s);
  // An absent value, such as no redirect target, becomes the empty string.
  return s ? s : "";
}

// The certificate authorities of a PEM file or of the .pem and .crt files of a folder.
std::string LeCertificados(const fs::path& caminho) {
  std::error_code ec;
  std::vector<fs::path> arquivos;
  // Errors while listing or reading are ignored here. An unreadable path simply adds no
  // certificate text and ends in the exception below.
  if (fs::is_directory(caminho, ec)) {
    for (const auto& a : fs::directory_iterator(caminho, ec))
      if (a.path().extension() == ".pem" || a.path().extension() == ".crt") arquivos.push_back(a.path());
    // Sorted so the files are always joined in the same order.
    std::sort(arquivos.begin(), arquivos.end());
  } else {
    arquivos.push_back(caminho);
  }
  std::string pem;
  for (const auto& a : arquivos) {
    std::ifstream f(a, std::ios::binary);
    // The newline keeps the end marker of one file and the begin marker of the next on separate
    // lines.
    pem += std::string(std::istreambuf_iterator<char>(f), {}) + "\n";
  }
  if (pem.find("-----BEGIN CERTIFICATE-----") == std::string::npos)
    throw errors::Erro("Nenhum certificado de autoridade pôde ser lido em " + caminho.string() +
                       " (CertificadosCA em renovador.ini)");
  return pem;
}

// The deleter lets the FILE be closed when Falha throws out of RecebeEm.
struct FechaArquivo {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

}  // namespace

ClienteCurl::ClienteCurl(const OpcoesTransferencia& op) : op_(op), erro_(new char[CURL_ERROR_SIZE]) {
  // Read before the handle exists: a refusal leaves nothing to free.
  const std::string certificados = op_.certificadosCA.empty() ? "" : LeCertificados(op_.certificadosCA);
  // Global initialisation must come before the first easy handle.
  IniciaCurl();
  h_ = curl_easy_init();
  if (!h_) throw errors::Erro("Não foi possível iniciar o cliente de transferência");
  CURL* h = Easy(h_);
  // Keeps libcurl from using signals, which matters when transfers run outside the main thread.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro_.get());
  // Without this, curl would never call AoProgredir, and neither the read time-out nor a cancel
  // during silence would work.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, AoProgredir);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AoReceber);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, AoCabecalho);
  // Large reads: under Wine each socket read is costly (2 MiB gave 14x the rate of
  // curl's 16 KiB there); curl caps the value at its own maximum.
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 2L * 1024L * 1024L);
  // The environment's proxy variables never apply: the proxy is a setting.
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  // An empty NOPROXY keeps the environment's no-proxy list from exempting hosts as well.
  curl_easy_setopt(h, CURLOPT_NOPROXY, "");
  // Never switched off; CertificadosCA adds authorities to the system's.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 also requires the certificate to name the host asked for.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!certificados.empty()) {
    // CURL_BLOB_COPY makes curl keep its own copy, so the local string may end with the
    // constructor.
    curl_blob blob{const_cast<char*>(certificados.data()), certificados.size(), CURL_BLOB_COPY};
    curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
  }
  // An answer compressed although nobody asked is decoded (curl decodes only
  // when an encoding was named: "identity" asks for none).
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "identity");
  // Both values must be positive to enable the stall rule. Curl then reports a stall as
  // CURLE_OPERATION_TIMEDOUT, which Falha recognises by its text.
  if (op_.taxaMinima > 0 && op_.tempoTaxaMinima > 0) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, op_.taxaMinima);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, op_.tempoTaxaMinima);
  }
}

ClienteCurl::~ClienteCurl() { curl_easy_cleanup(Easy(h_)); }

void* ClienteCurl::handle() const { return h_; }

void ClienteCurl::DefineProxy(const std::string& host, long porta, const std::string& usuario,
                              const std::string& senha) {
  CURL* h = Easy(h_);
  curl_easy_setopt(h, CURLOPT_PROXY, host.c_str());
  curl_easy_setopt(h, CURLOPT_PROXYTYPE, CURLPROXY_HTTP);
  curl_easy_setopt(h, CURLOPT_PROXYPORT, porta);
  curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, usuario.c_str());
  curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, senha.c_str());
  curl_easy_setopt(h, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
  // Kept only for the error texts; an empty value means a direct connection.
  proxy_ = host + ":" + std::to_string(porta);
}

std::string ClienteCurl::enderecoFinal() const { return Informacao(Easy(h_), CURLINFO_EFFECTIVE_URL); }

std::string ClienteCurl::Servidor() const { return HostPorta(enderecoFinal()); }

void ClienteCurl::Prepara(Estado& e) {
  CURL* h = Easy(h_);
  e.h = h;
  e.limite = std::chrono::milliseconds(op_.tempoLimiteLeituraMs);
  e.limiteBytes = op_.limiteBytes;
  e.ultimoDado = Relogio::now();
  // Cleared so that Falha can tell whether curl wrote a message during this request.
  erro_[0] = '\0';
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &e);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &e);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &e);
}

// Portuguese texts for the failures users meet; the library's own text goes
// with the error as its detail, for the history.
void ClienteCurl::Falha(int codigo, const Estado& e) const {
  // The flags set by the callbacks come first, because in those cases curl's own code only says
  // that a callback stopped the transfer.
  if (e.esgotado)
    throw TransferenciaInterrompida("Tempo limite de leitura esgotado: nada foi recebido em " +
                                    std::to_string(op_.tempoLimiteLeituraMs / 1000) + " segundo(s)");
  if (e.erroEscrita) throw errors::Erro("Não foi possível gravar o arquivo recebido");
  if (e.semEspaco) throw errors::Erro(platform::kSemEspaco);
  if (e.excedeu)
    throw errors::Erro("O servidor enviou mais que o limite de " + std::to_string(op_.limiteBytes) +
                       " bytes para este arquivo");
  const std::string detalhe = SemFimDeLinha(erro_[0] ? erro_.get() : curl_easy_strerror(static_cast<CURLcode>(codigo)));
  // Curl's stall and its other time-outs share one code, so the text of the message separates
  // them.
  if (codigo == CURLE_OPERATION_TIMEDOUT && detalhe.rfind("Operation too slow", 0) == 0)
    throw TransferenciaInterrompida("Transferência parada: menos de " + std::to_string(op_.taxaMinima) +
                                        " bytes/s por " + std::to_string(op_.tempoTaxaMinima) + " segundo(s)",
                                    detalhe);
  // An OK code with exigeHttp2xx reaches Falha only through RecebeEm's check of an answer whose
  // body was empty.
  if (e.statusRecusado || (e.exigeHttp2xx && codigo == CURLE_OK))
    throw errors::Erro(TextoDoStatus(CodigoHttp(e.h), false), e.linhaStatus);
  long connect = 0;
  // A nonzero code here is the proxy's reply to the tunnel request.
  curl_easy_getinfo(e.h, CURLINFO_HTTP_CONNECTCODE, &connect);
  if (connect != 0 && (connect < 200 || connect >= 300)) throw errors::Erro(TextoDoStatus(connect, true), detalhe);
  const std::string texto = TextoDaFalha(codigo);
  // These cases leave the partial file to be continued; every other failure raises a plain Erro.
  if (codigo == CURLE_PARTIAL_FILE || codigo == CURLE_RECV_ERROR || codigo == CURLE_OPERATION_TIMEDOUT)
    throw TransferenciaInterrompida(texto, detalhe);
  throw errors::Erro(texto, detalhe);
}

std::string ClienteCurl::TextoDoStatus(long status, bool conexaoProxy) const {
  const std::string codigo = " (HTTP " + std::to_string(status) + ")";
  // Checked before the conexaoProxy case, so a 407 in either place asks for the proxy's
  // credentials.
  if (status == 407)
    return "O servidor proxy " + proxy_ + " recusou o acesso: confira o usuário e a senha do proxy" + codigo;
  if (conexaoProxy) return "O servidor proxy " + proxy_ + " recusou a conexão com " + Servidor() + codigo;
  if (status == 404 || status == 410) return "Arquivo não encontrado no servidor " + Servidor() + codigo;
  if (status == 401 || status == 403) return "Acesso negado pelo servidor " + Servidor() + codigo;
  if (status >= 500) return "Erro no servidor " + Servidor() + codigo;
  if (status >= 300 && status < 400) {
    const std::string para = Informacao(Easy(h_), CURLINFO_REDIRECT_URL);
    return "O servidor " + Servidor() + " redirecionou o pedido" + (para.empty() ? "" : " para " + para) + codigo;
  }
  return "O servidor " + Servidor() + " recusou o pedido" + codigo;
}

std::string ClienteCurl::TextoDaFalha(int codigo) const {
  const std::string proxy = "servidor proxy " + proxy_;
  switch (codigo) {
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "Não foi possível encontrar o " + proxy + ": o nome não foi resolvido";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "Não foi possível encontrar o servidor " + Servidor() + ": o nome não foi resolvido";
    case CURLE_COULDNT_CONNECT:
      // With a proxy set, curl connects to the proxy, so that is the host named.
      return "Não foi possível conectar ao " + (proxy_.empty() ? "servidor " + Servidor() : proxy);
    case CURLE_OPERATION_TIMEDOUT:
      return "Tempo esgotado: o " + (proxy_.empty() ? "servidor " + Servidor() : proxy) + " não respondeu";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
      return "A conexão com o servidor " + Servidor() + " foi interrompida antes do fim da transferência";
    case CURLE_LOGIN_DENIED:
      return "Usuário ou senha recusados pelo servidor FTP";
    case CURLE_REMOTE_ACCESS_DENIED:
      return "Acesso negado pelo servidor (pasta inexistente ou sem permissão)";
    case CURLE_REMOTE_FILE_NOT_FOUND:
      return "Arquivo não encontrado no servidor " + Servidor();
    case CURLE_PEER_FAILED_VERIFICATION:
      return "Falha na conexão segura com o servidor " + Servidor() +
             ": o certificado do servidor não é de uma autoridade confiável ou não é deste servidor";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
      return "Falha na conexão segura com o servidor " + Servidor();
    case CURLE_PROXY:
      return "Falha no " + proxy;
    case CURLE_TOO_MANY_REDIRECTS:
      return "O servidor " + Servidor() + " redirecionou o pedido mais de " + std::to_string(kRedirecionamentos) +
             " vezes";
    case CURLE_UNSUPPORTED_PROTOCOL: {
      long redirecionamentos = 0;
      // A redirect count above zero means the scheme was refused after a redirect rather than in
      // the address given.
      curl_easy_getinfo(Easy(h_), CURLINFO_REDIRECT_COUNT, &redirecionamentos);
      if (redirecionamentos > 0)
        return "O pedido foi redirecionado para um endereço que não é http nem https: " + enderecoFinal();
      return "Endereço inválido";
    }
    case CURLE_URL_MALFORMAT:
      return "Endereço inválido";
    case CURLE_BAD_CONTENT_ENCODING:
      return "O servidor " + Servidor() + " enviou uma resposta compactada que não foi pedida e que não pôde ser lida";
    default:
      return "Falha na transferência com o servidor " + Servidor();
  }
}

FimTransferencia ClienteCurl::RecebeEm(const fs::path& destino, EventosTrabalho* eventos, bool exigeHttp2xx,
                                       const Recepcao& recepcao) {
  // Opens the file for appending when resuming.
  const int fd = platform::AbreParcial(destino, recepcao.inicio > 0);
  const std::unique_ptr<char[]> buffer(new char[kBlocoArquivo]);  // outlives the stream
  std::unique_ptr<std::FILE, FechaArquivo> f(fdopen(fd, recepcao.inicio > 0 ? "ab" : "wb"));
  // A failed fdopen leaves the descriptor open, so it is closed by hand.
  if (!f) {
    ::close(fd);
    throw errors::Erro("Não foi possível criar o arquivo " + destino.string());
  }
  std::setvbuf(f.get(), buffer.get(), _IOFBF, kBlocoArquivo);
  Estado e;
  e.arquivo = f.get();
  e.destino = destino;
  e.recepcao = recepcao;
  e.eventos = eventos;
  e.exigeHttp2xx = exigeHttp2xx;
  Prepara(e);
  CURL* h = Easy(h_);
  // Undoes the NOBODY that an earlier ExecutaSemCorpo on the same handle may have left.
  curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  CURLcode rc = curl_easy_perform(h);
  // WorkEnd is sent only after a WorkBegin, even when the transfer then failed.
  if (e.iniciou && eventos) eventos->WorkEnd();
  // A cancel is checked first, because it also ends with an abort code that Falha would report as
  // a failure.
  if (e.cancelado) return FimTransferencia::Cancelada;
  // Covers an answer with no body, where AoReceber never ran to check the status.
  bool statusRuim = exigeHttp2xx && rc == CURLE_OK && (CodigoHttp(h) < 200 || CodigoHttp(h) >= 300);
  if (rc != CURLE_OK || e.esgotado || e.statusRecusado || statusRuim) Falha(rc, e);
  if (!e.iniciou && eventos) {  // an empty body still begins and ends
    eventos->WorkBegin(0);
    eventos->WorkEnd();
  }
  // release() hands the FILE to fclose, so the deleter will not close it a second time. A failure
  // here means buffered bytes never reached the disk.
  if (std::fflush(f.get()) != 0 || std::fclose(f.release()) != 0)
    throw errors::Erro("Não foi possível gravar o arquivo " + destino.string());
  return FimTransferencia::Completa;
}

void ClienteCurl::ExecutaSemCorpo() {
  Estado e;
  Prepara(e);
  CURL* h = Easy(h_);
  // The status is not judged here; callers read it through codigoHttp().
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  CURLcode rc = curl_easy_perform(h);
  // Reset so the next request on this handle fetches a body again.
  curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
  if (rc != CURLE_OK || e.esgotado) Falha(rc, e);
}

long ClienteCurl::codigoHttp() const { return CodigoHttp(Easy(h_)); }

std::int64_t ClienteCurl::tamanho() const {
  curl_off_t t = -1;
  curl_easy_getinfo(Easy(h_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &t);
  return t;
}

bool ApagaSeExiste(const fs::path& p) {
  std::error_code ec;
  // symlink_status makes a link count as existing and be removed itself, not its target. A missing
  // path counts as success.
  if (!fs::exists(fs::symlink_status(p, ec))) return true;
  return fs::remove(p, ec) && !ec;
}

bool RenomeiaSemSobrescrever(const fs::path& de, const fs::path& para) {
  std::error_code ec;
  // Also false when `de` does not exist, so a missing source never looks like a completed rename.
  if (fs::exists(fs::symlink_status(para, ec)) || !fs::exists(fs::symlink_status(de, ec))) return false;
  fs::rename(de, para, ec);
  return !ec;
}

fs::path NomeParcial(const fs::path& destino) {
  // For example, "/d/a.zip" becomes "/d/.a.zip.parcial".
  return destino.parent_path() / ("." + destino.filename().string() + ".parcial");
}

}  // namespace kova::transfer

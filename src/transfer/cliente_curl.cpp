#include "transfer/cliente_curl.h"

#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "errors/erro.h"
#include "integrity/resumo.h"
#include "platform/escrita_segura.h"

namespace kova::transfer {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

struct ClienteCurl::Estado {
  CURL* h = nullptr;
  std::FILE* arquivo = nullptr;  // null: the body is dropped
  fs::path destino;
  EventosTrabalho* eventos = nullptr;
  Recepcao recepcao;
  std::int64_t inicioRange = -1;  // start of the last Content-Range header
  bool exigeHttp2xx = false;
  bool iniciou = false;
  std::int64_t recebidos = 0;
  Relogio::time_point ultimoDado;
  std::chrono::milliseconds limite{0};
  std::uint64_t limiteBytes = 0;
  std::uint64_t cobertos = 0;  // bytes the last free-space check still covers
  bool esgotado = false, cancelado = false, erroEscrita = false, statusRecusado = false;
  bool excedeu = false, semEspaco = false;
  std::string linhaStatus;
};

namespace {

CURL* Easy(void* h) { return static_cast<CURL*>(h); }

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

std::size_t AoCabecalho(char* dados, std::size_t tam, std::size_t n, void* p) {
  auto& e = *static_cast<ClienteCurl::Estado*>(p);
  std::size_t total = tam * n;
  e.ultimoDado = Relogio::now();
  std::string linha(dados, total);
  if (linha.rfind("HTTP/", 0) == 0) {
    e.linhaStatus = SemFimDeLinha(linha);
    e.inicioRange = -1;
  }
  long long inicio = 0;
  if (strncasecmp(linha.c_str(), "Content-Range:", 14) == 0 &&
      std::sscanf(linha.c_str() + 14, " bytes %lld-", &inicio) == 1)
    e.inicioRange = inicio;
  return total;
}

// A resumed request: append on a 206 from the offset asked for, start over on
// a whole answer. False when the answer cannot be used.
bool DecideContinuacao(ClienteCurl::Estado& e) {
  if (e.recepcao.inicio <= 0) return true;
  if (CodigoHttp(e.h) == 206) {
    if (e.inicioRange != e.recepcao.inicio) return false;
    e.recebidos = e.recepcao.inicio;
    return true;
  }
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
  if (n <= e.cobertos) {
    e.cobertos -= n;
    return true;
  }
  const std::size_t bloco = std::max(n, kBlocoArquivo);
  try {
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
  if (!e.iniciou) {
    if (e.exigeHttp2xx) {
      long c = CodigoHttp(e.h);
      if (c < 200 || c >= 300 || !DecideContinuacao(e)) {
        e.statusRecusado = true;
        return 0;
      }
    }
    e.iniciou = true;
    curl_off_t anunciado = -1;
    curl_easy_getinfo(e.h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &anunciado);
    if (anunciado > 0) anunciado += e.recepcao.inicio;
    if (e.eventos) e.eventos->WorkBegin(anunciado > 0 ? anunciado : 0);
  }
  if (e.limiteBytes && static_cast<std::uint64_t>(e.recebidos) + total > e.limiteBytes) {
    e.excedeu = true;
    return 0;
  }
  if (e.arquivo && !HaEspaco(e, total)) {
    e.semEspaco = true;
    return 0;
  }
  if (e.arquivo && std::fwrite(dados, 1, total, e.arquivo) != total) {
    e.erroEscrita = true;
    return 0;
  }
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

int AoProgredir(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& e = *static_cast<ClienteCurl::Estado*>(p);
  if (e.eventos && e.eventos->Cancelado()) {
    e.cancelado = true;
    return 1;
  }
  if (Relogio::now() - e.ultimoDado > e.limite) {
    e.esgotado = true;
    return 1;
  }
  return 0;
}

const char* TextoDoCodigo(CURLcode c) {
  switch (c) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "Não foi possível encontrar o servidor";
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "Não foi possível encontrar o servidor proxy";
    case CURLE_COULDNT_CONNECT:
      return "Não foi possível conectar ao servidor";
    case CURLE_OPERATION_TIMEDOUT:
      return "Tempo de conexão esgotado";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return "A conexão foi interrompida antes do fim da transferência";
    case CURLE_LOGIN_DENIED:
      return "Usuário ou senha recusados pelo servidor FTP";
    case CURLE_REMOTE_ACCESS_DENIED:
      return "Acesso negado pelo servidor (pasta inexistente ou sem permissão)";
    case CURLE_REMOTE_FILE_NOT_FOUND:
      return "Arquivo não encontrado no servidor";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
      return "Falha na conexão segura";
    case CURLE_PROXY:
      return "Falha no servidor proxy";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return "Endereço inválido";
    default:
      return "Falha na transferência";
  }
}

struct FechaArquivo {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

}  // namespace

ClienteCurl::ClienteCurl(const OpcoesTransferencia& op) : op_(op), erro_(new char[CURL_ERROR_SIZE]) {
  IniciaCurl();
  h_ = curl_easy_init();
  if (!h_) throw errors::Erro("Não foi possível iniciar o cliente de transferência");
  CURL* h = Easy(h_);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro_.get());
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, AoProgredir);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AoReceber);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, AoCabecalho);
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 256L * 1024L);
  // The environment's proxy variables never apply: the proxy is a setting.
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  curl_easy_setopt(h, CURLOPT_NOPROXY, "");
  if (!op_.arquivoCA.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, op_.arquivoCA.c_str());
  if (op_.taxaMinima > 0 && op_.tempoTaxaMinima > 0) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, op_.taxaMinima);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, op_.tempoTaxaMinima);
  }
}

ClienteCurl::~ClienteCurl() { curl_easy_cleanup(Easy(h_)); }

void* ClienteCurl::handle() const { return h_; }

void ClienteCurl::Prepara(Estado& e) {
  CURL* h = Easy(h_);
  e.h = h;
  e.limite = std::chrono::milliseconds(op_.tempoLimiteLeituraMs);
  e.limiteBytes = op_.limiteBytes;
  e.ultimoDado = Relogio::now();
  erro_[0] = '\0';
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &e);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &e);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &e);
}

void ClienteCurl::Falha(int codigo, const Estado& e) const {
  if (e.esgotado)
    throw TransferenciaInterrompida("Tempo limite de leitura esgotado: nada foi recebido em " +
                                    std::to_string(op_.tempoLimiteLeituraMs / 1000) + " segundo(s)");
  if (e.erroEscrita) throw errors::Erro("Não foi possível gravar o arquivo recebido");
  if (e.semEspaco) throw errors::Erro(platform::kSemEspaco);
  if (e.excedeu)
    throw errors::Erro("O servidor enviou mais que o limite de " + std::to_string(op_.limiteBytes) +
                       " bytes para este arquivo");
  if (codigo == CURLE_OPERATION_TIMEDOUT && std::string(erro_.get()).rfind("Operation too slow", 0) == 0)
    throw TransferenciaInterrompida("Transferência parada: menos de " + std::to_string(op_.taxaMinima) +
                                    " bytes/s por " + std::to_string(op_.tempoTaxaMinima) + " segundo(s)");
  if (e.statusRecusado || (e.exigeHttp2xx && codigo == CURLE_OK))
    throw errors::Erro(e.linhaStatus.empty() ? "HTTP " + std::to_string(CodigoHttp(e.h)) : e.linhaStatus);
  long connect = 0;
  curl_easy_getinfo(e.h, CURLINFO_HTTP_CONNECTCODE, &connect);
  if (connect != 0 && (connect < 200 || connect >= 300))
    throw errors::Erro("O servidor proxy recusou a conexão (HTTP " + std::to_string(connect) + ")");
  auto c = static_cast<CURLcode>(codigo);
  std::string detalhe = erro_[0] ? erro_.get() : curl_easy_strerror(c);
  std::string texto = std::string(TextoDoCodigo(c)) + ": " + SemFimDeLinha(detalhe);
  if (c == CURLE_PARTIAL_FILE || c == CURLE_RECV_ERROR || c == CURLE_OPERATION_TIMEDOUT)
    throw TransferenciaInterrompida(texto);
  throw errors::Erro(texto);
}

FimTransferencia ClienteCurl::RecebeEm(const fs::path& destino, EventosTrabalho* eventos, bool exigeHttp2xx,
                                       const Recepcao& recepcao) {
  const int fd = platform::AbreParcial(destino, recepcao.inicio > 0);
  const std::unique_ptr<char[]> buffer(new char[kBlocoArquivo]);  // outlives the stream
  std::unique_ptr<std::FILE, FechaArquivo> f(fdopen(fd, recepcao.inicio > 0 ? "ab" : "wb"));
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
  curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  CURLcode rc = curl_easy_perform(h);
  if (e.iniciou && eventos) eventos->WorkEnd();
  if (e.cancelado) return FimTransferencia::Cancelada;
  bool statusRuim = exigeHttp2xx && rc == CURLE_OK && (CodigoHttp(h) < 200 || CodigoHttp(h) >= 300);
  if (rc != CURLE_OK || e.esgotado || e.statusRecusado || statusRuim) Falha(rc, e);
  if (!e.iniciou && eventos) {  // an empty body still begins and ends
    eventos->WorkBegin(0);
    eventos->WorkEnd();
  }
  if (std::fflush(f.get()) != 0 || std::fclose(f.release()) != 0)
    throw errors::Erro("Não foi possível gravar o arquivo " + destino.string());
  return FimTransferencia::Completa;
}

void ClienteCurl::ExecutaSemCorpo() {
  Estado e;
  Prepara(e);
  CURL* h = Easy(h_);
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  CURLcode rc = curl_easy_perform(h);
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
  if (!fs::exists(fs::symlink_status(p, ec))) return true;
  return fs::remove(p, ec) && !ec;
}

bool RenomeiaSemSobrescrever(const fs::path& de, const fs::path& para) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(para, ec)) || !fs::exists(fs::symlink_status(de, ec))) return false;
  fs::rename(de, para, ec);
  return !ec;
}

fs::path NomeParcial(const fs::path& destino) {
  return destino.parent_path() / ("." + destino.filename().string() + ".parcial");
}

}  // namespace kova::transfer

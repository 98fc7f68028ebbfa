#include "transfer/download_http.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "errors/erro.h"
#include "integrity/resumo.h"
#include "platform/arquivos.h"
#include "platform/conversao.h"
#include "platform/escrita_segura.h"

namespace kova::transfer {

namespace fs = std::filesystem;

namespace {

// The request headers, unhooked from the handle before they are freed.
struct ListaCabecalhos {
  CURL* h;
  curl_slist* l = nullptr;
  ~ListaCabecalhos() {
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(l);
  }
  void adiciona(const char* c) { l = curl_slist_append(l, c); }
};

// The temporary file goes in every case but success and an interrupted
// resumable transfer that holds something to continue from.
struct Parcial {
  fs::path p;
  bool manter = false;
  ~Parcial() {
    std::error_code ec;
    if (!manter || fs::file_size(p, ec) == 0 || ec) ApagaSeExiste(p);
  }
};

std::int64_t TamanhoParcial(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(p, ec))) return 0;
  const auto n = fs::file_size(p, ec);
  return ec ? 0 : static_cast<std::int64_t>(n);
}

// The Range header is for one request only.
struct SemRange {
  CURL* h;
  ~SemRange() { curl_easy_setopt(h, CURLOPT_RANGE, nullptr); }
};

}  // namespace

TdmDownload::TdmDownload(const OpcoesTransferencia& op) : cliente_(op), copiaNova_(op.copiaNova) {
  auto* h = static_cast<CURL*>(cliente_.handle());
  // Web hosts commonly move http to https: signatures and hashes make
  // following safe, but never to another scheme.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kRedirecionamentos);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_NONE);
}

void TdmDownload::AplicaProxy(const std::string& vServidorProxy, const std::string& vPortaProxy,
                              const std::string& vUsuarioProxy, const std::string& vSenhaProxy) {
  if (platform::Trim(vServidorProxy).empty()) return;
  std::string porta = platform::Trim(vPortaProxy);
  cliente_.DefineProxy(vServidorProxy, porta.empty() ? 80 : platform::ParaInteiro(porta), vUsuarioProxy, vSenhaProxy);
}

bool TdmDownload::DownloadHTTP(const std::string& url, const std::string& arq, const std::string& resumo) {
  fs::path destino(arq);
  if (!ApagaSeExiste(destino))
    throw errors::Erro("O download não será iniciado enquanto o Programa estiver sendo Utilizado");
  auto* h = static_cast<CURL*>(cliente_.handle());
  ListaCabecalhos cab{h};
  cab.adiciona(kAccept);
  cab.adiciona(copiaNova_ ? kCacheControlNova : kCacheControl);
  if (copiaNova_) cab.adiciona(kPragmaNova);
  cab.adiciona(kContentType);
  std::string codificada = CodificaUrl(url);
  curl_easy_setopt(h, CURLOPT_URL, codificada.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, cab.l);
  Parcial parcial{NomeParcial(destino)};
  resumoRecebido_.clear();
  enderecoFinal_.clear();
  if (resumo.empty()) {
    ApagaSeExiste(parcial.p);
    cliente_.RecebeEm(parcial.p, eventos_, true);
  } else {
    try {
      const bool continuado = TamanhoParcial(parcial.p) > 0;
      RecebeContinuando(parcial.p, true);
      if (continuado && resumoRecebido_ != resumo) RecebeContinuando(parcial.p, false);
    } catch (const TransferenciaInterrompida&) {
      parcial.manter = true;  // continued next time
      throw;
    }
  }
  platform::ColocaNoLugar(parcial.p, destino);
  parcial.manter = true;
  if (const std::string final = cliente_.enderecoFinal(); final != codificada) enderecoFinal_ = final;
  return true;
}

// Into `parcial`, continuing what it holds when `continuar`; resumoRecebido_
// gets the hash of the whole file.
FimTransferencia TdmDownload::RecebeContinuando(const fs::path& parcial, bool continuar) {
  auto* h = static_cast<CURL*>(cliente_.handle());
  integrity::ResumoEmParalelo resumo;
  Recepcao r{&resumo, continuar ? TamanhoParcial(parcial) : 0};
  FimTransferencia fim;
  try {
    SemRange semRange{h};
    if (r.inicio > 0) {
      resumo.AtualizaArquivo(parcial);
      curl_easy_setopt(h, CURLOPT_RANGE, (std::to_string(r.inicio) + "-").c_str());
    }
    fim = cliente_.RecebeEm(parcial, eventos_, true, r);
  } catch (const errors::Erro&) {
    // 416: nothing left after the offset (a stale or complete file): start over.
    if (r.inicio == 0 || cliente_.codigoHttp() != 416) throw;
    return RecebeContinuando(parcial, false);
  }
  resumoRecebido_ = resumo.FinalHex();
  return fim;
}

std::string CodificaUrl(const std::string& url) {
  static const char* hex = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7F) {
      r += '%';
      r += hex[c >> 4];
      r += hex[c & 0xF];
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

}  // namespace kova::transfer

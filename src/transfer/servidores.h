#pragma once
// The maker's two download servers: web base address, FTP host and the FTP
// account of each (values from renovador.ini).
#include <string>

#include "config/renovador.h"
#include "transfer/cliente_curl.h"

namespace kova::transfer {

struct ServidorDownload {
  std::string http;  // web base address, ending with "/"
  std::string ftp;   // FTP host
  int portaFtp = 21;
  std::string usuarioFtp, senhaFtp;
};

struct ServidoresDownload {
  ServidorDownload primario, secundario;
  // cboServer: entry 0 is the primary server, any other the secondary one.
  const ServidorDownload& Escolhido(int entrada) const { return entrada == 0 ? primario : secundario; }
};

// The folder below the web base address and below the FTP base folder.
inline constexpr const char* kPastaPublicada = "contabilidade/kova8zip/";

// What the FTP window needs of the server it connects to.
struct ContaFtp {
  std::string pastaBase;  // "/contabilidade/" or "/Web/contabilidade/"
  std::string usuario, senha;
  int porta = 21;
};

// The secondary server's FTP host gets "/contabilidade/" and its account; any
// other host is the primary one ("/Web/contabilidade/").
ContaFtp ContaPorHost(const ServidoresDownload& s, const std::string& host);

// The transfer settings of renovador.ini; a read time-out below one second
// keeps the default.
OpcoesTransferencia OpcoesDe(const config::Renovador& r);

}  // namespace kova::transfer

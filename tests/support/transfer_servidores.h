#pragma once
// Real servers for the transfer tests (and the end-to-end runs), started on
// 127.0.0.1 with ephemeral ports and killed when the object goes:
// the HTTP peer (tools/peers/http_peer.py), pyftpdlib (tools/peers/ftp_peer.py)
// and tinyproxy with basic authentication.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/processo.h"
#include "temp_dir.h"

namespace kova::testes {

// tools/peers/<nome> in the source tree.
std::filesystem::path ScriptPeer(const std::string& nome);

class ServidorPeer {
 public:
  ServidorPeer() = default;
  ~ServidorPeer();
  ServidorPeer(const ServidorPeer&) = delete;
  ServidorPeer& operator=(const ServidorPeer&) = delete;
  int porta() const { return porta_; }

 protected:
  // Starts argv and waits for the port written to `arquivoPorta`.
  void Inicia(const std::vector<std::string>& argv, const std::filesystem::path& arquivoPorta);
  // Starts argv on `porta` and waits until it accepts connections.
  void IniciaNaPorta(const std::vector<std::string>& argv, int porta);
  PastaTemp trabalho_;

 private:
  platform::Processo proc_;
  int porta_ = 0;
};

// Serves `raiz`; the misbehaving paths are described in http_peer.py.
class ServidorHttpTeste : public ServidorPeer {
 public:
  struct Opcoes {
    std::filesystem::path certificado, chave;  // both set: HTTPS
  };
  explicit ServidorHttpTeste(const std::filesystem::path& raiz, const Opcoes& o = {});
  // "http://127.0.0.1:<porta>/" (or https).
  std::string base() const;
  struct Requisicao {
    std::string metodo, caminho;
    std::vector<std::pair<std::string, std::string>> cabecalhos;
    std::string cabecalho(const std::string& nome) const;  // "" when absent
  };
  std::vector<Requisicao> requisicoes() const;

 private:
  std::filesystem::path log_;
  bool tls_ = false;
};

// One account over `raiz` (its "/" is `raiz`). `lento` > 0 slows every data
// block down by that many seconds.
class ServidorFtpTeste : public ServidorPeer {
 public:
  ServidorFtpTeste(const std::filesystem::path& raiz, const std::string& usuario, const std::string& senha,
                   double lento = 0);
  // The commands received so far, one per line ("EPSV", "PORT ...", "RETR a.zip").
  std::vector<std::string> comandos() const;

 private:
  std::filesystem::path log_;
};

// An HTTP proxy that asks for basic authentication (CONNECT to any port).
class ProxyTeste : public ServidorPeer {
 public:
  ProxyTeste(const std::string& usuario, const std::string& senha);
};

// A cache that serves the copy it holds unless asked for a fresh one
// (tools/peers/cache_peer.py); it keeps every answer it forwards.
class ProxyCacheTeste : public ServidorPeer {
 public:
  ProxyCacheTeste();
  // "HIT" or "MISS" per request, in order.
  std::vector<std::string> resultados() const;

 private:
  std::filesystem::path log_;
};

// The servers makers and offices run, as Debian packages them, each with its
// own configuration in its work folder. Absent programs: the tests skip.
bool ProgramaInstalado(const std::string& caminho);

// nginx serving `raiz`; answers count as fresh in caches for an hour, as web
// hosts commonly set them.
class NginxTeste : public ServidorPeer {
 public:
  explicit NginxTeste(const std::filesystem::path& raiz);
  std::string base() const;  // "http://127.0.0.1:<porta>/"
};

// squid with basic authentication, caching in memory with its defaults.
class SquidTeste : public ServidorPeer {
 public:
  SquidTeste(const std::string& usuario, const std::string& senha);
  // The result codes of its access log ("TCP_MISS/200", "TCP_MEM_HIT/200", ...) with the URL.
  std::vector<std::string> resultados() const;
};

// vsftpd with anonymous login over `raiz` (any password), passive and active;
// it needs root, and `raiz` readable by the ftp account.
class VsftpdTeste : public ServidorPeer {
 public:
  explicit VsftpdTeste(const std::filesystem::path& raiz);
};

// A self-signed certificate for 127.0.0.1 (openssl command line).
struct CertificadoTeste {
  std::filesystem::path certificado, chave;
};
CertificadoTeste GeraCertificado(const std::filesystem::path& pasta);
// A private certificate authority (`pasta`/ca.pem) and a certificate for
// "localhost" signed by it.
struct AutoridadeTeste {
  std::filesystem::path ca;
  CertificadoTeste servidor;
};
AutoridadeTeste GeraAutoridade(const std::filesystem::path& pasta);

}  // namespace kova::testes

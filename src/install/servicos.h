#pragma once
// What the check and the download run ask of the other subsystems: transfers,
// programs, unpacking, versions and the server program. The real
// implementation (servicos_reais.h) joins the transfer, catalog and schedule
// code; tests may swap single pieces for small real programs.
#include <cstdint>
#include <string>

#include "config/configuracao_atualizador.h"

namespace kova::install {

// The published SHA-256 of a file fetched by HTTP and what the transfer made
// of it. With a published hash the body is hashed while it streams and an
// interrupted transfer keeps its partial file, continued by the next try.
struct ResumoTransferencia {
  std::string publicado;  // empty: nothing is kept to continue
  std::string recebido;   // SHA-256 of the file written; empty when none was computed
};

class Servicos {
 public:
  virtual ~Servicos() = default;

  // EstaConectado towards the chosen server's web base address.
  virtual bool EstaConectado(const std::string& servidorHTTP) = 0;
  // The HTTP window: one file. Returns why it failed, empty when `destino` was
  // written whole. `resumo` may be null.
  virtual std::string BaixaHTTP(const std::string& url, const std::string& nome, const std::string& destino,
                                const config::ConfiguracaoProxy& proxy, ResumoTransferencia* resumo) = 0;
  // Bounds the body of the next HTTP or FTP transfer to `bytes` (0: no bound).
  virtual void LimitaTransferencia(std::uint64_t /*bytes*/) {}
  // The next HTTP transfer asks every cache on the way for a fresh copy (the
  // catalog's always does).
  virtual void PedeCopiaNova() {}
  // The FTP window: `pasta` + `arquivo` from the server's published folder.
  // Returns why it failed, empty when the file was written whole.
  virtual std::string BaixaFTP(const std::string& pasta, const std::string& arquivo, const std::string& servidorFTP,
                               const std::string& servidorHTTP, const config::ConfiguracaoProxy& proxy,
                               bool passivo) = 0;
  // ExecutaPrograma: true when the process was created.
  virtual bool ExecutaPrograma(const std::string& arquivo, const std::string& parametros, bool oculto,
                               bool aguardar) = 0;
  virtual bool TerminateProcesso(const std::string& arquivo) = 0;
  // DescompactaArquivo: every entry into `pasta`, overwriting. May raise.
  virtual bool DescompactaArquivo(const std::string& pasta, const std::string& arquivo) = 0;
  // VersaoArquivo: "a.b.c.d", "0" when there is none.
  virtual std::string VersaoArquivo(const std::string& arquivo) = 0;
  // Number of users connected to the suite's server program; 0 when it is not running.
  virtual int VerificaServidor() = 0;
};

}  // namespace kova::install

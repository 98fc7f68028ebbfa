#pragma once
// The real pieces behind the runs: curl transfers through the transfer windows'
// logic, libarchive unpacking, the PE version reader, programs started as
// processes. A front end with windows overrides the transfer calls to show them.
#include <set>
#include <string>

#include "config/renovador.h"
#include "errors/tratador.h"
#include "install/executa_programa.h"
#include "install/servicos.h"
#include "platform/ipc.h"
#include "platform/ui_port.h"
#include "transfer/cliente_curl.h"
#include "transfer/conectividade.h"
#include "transfer/frm_download.h"
#include "transfer/frm_download_ftp.h"
#include "transfer/servidores.h"

namespace kova::install {

// Bound of the catalog archive's transfer.
inline constexpr std::uint64_t kLimiteCatalogo = 64ull << 20;

struct OpcoesServicos {
  transfer::OpcoesTransferencia transferencia;
  std::string comandoWine = kComandoWinePadrao;  // runs the Windows programs
  transfer::OpcoesConectividade conectividade;
  platform::Janela janela = 0;                // the window that sends the messages to the server program
  std::chrono::seconds limitePrograma{1800};  // a program waited for longer is ended and counts as failed
};

class ServicosReais : public Servicos {
 public:
  ServicosReais(platform::PortaUI& ui, errors::TratadorExcecao& tratador, const config::Renovador& renovador,
                OpcoesServicos opcoes = {});

  bool EstaConectado(const std::string& servidorHTTP) override;
  void LimitaTransferencia(std::uint64_t bytes) override { limite_ = bytes; }
  void PedeCopiaNova() override { copiaNova_ = true; }
  std::string BaixaHTTP(const std::string& url, const std::string& nome, const std::string& destino,
                        const config::ConfiguracaoProxy& proxy, ResumoTransferencia* resumo) override;
  std::string BaixaFTP(const std::string& pasta, const std::string& arquivo, const std::string& servidorFTP,
                       const std::string& servidorHTTP, const config::ConfiguracaoProxy& proxy, bool passivo) override;
  bool ExecutaPrograma(const std::string& arquivo, const std::string& parametros, bool oculto, bool aguardar) override;
  bool TerminateProcesso(const std::string& arquivo) override;
  bool DescompactaArquivo(const std::string& pasta, const std::string& arquivo) override;
  std::string VersaoArquivo(const std::string& arquivo) override;
  int VerificaServidor() override;

 protected:
  // The transfer windows' fields from the runs' arguments (shared with a front end that shows the windows).
  static void PreencheHTTP(transfer::TFrmDownload& frm, const std::string& url, const std::string& nome,
                           const std::string& destino, const config::ConfiguracaoProxy& proxy,
                           const ResumoTransferencia* resumo);
  // What the HTTP window's transfer ended with: the error text, and the hash it computed into `resumo`.
  // A redirect to another address goes to the history.
  std::string Concluido(const transfer::TFrmDownload& frm, const errors::GuardaErro& erro, ResumoTransferencia* resumo);
  // The error's text; the library's own text behind it goes to the history, for support.
  std::string Motivo(const errors::GuardaErro& erro);
  static void PreencheFTP(transfer::TFrmDownloadFTP& frm, const std::string& pasta, const std::string& arquivo,
                          const std::string& servidorFTP, const std::string& servidorHTTP,
                          const config::ConfiguracaoProxy& proxy, bool passivo);

  platform::PortaUI& ui_;
  errors::TratadorExcecao& tratador_;
  transfer::ServidoresDownload servidores_;
  // Options of the next transfer: its bound and fresh-copy request are used once.
  transfer::OpcoesTransferencia Transferencia(const std::string& nome);
  OpcoesServicos opcoes_;
  std::uint64_t limite_ = 0;
  bool copiaNova_ = false;
  std::set<std::string> redirecionados_;  // address folders already named in the history
};

// History lines of the transfers: + the library's own text of a failure; + "<asked> -> <final>".
inline constexpr const char* kDetalhe = "Detalhe técnico da falha (para o suporte): ";
inline constexpr const char* kRedirecionado = "O servidor redirecionou o endereço: ";

// The two servers of renovador.ini as the transfers see them.
transfer::ServidoresDownload ServidoresDe(const config::Renovador& r);

}  // namespace kova::install

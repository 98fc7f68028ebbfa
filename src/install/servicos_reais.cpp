/*
 * Backs the Servicos calls with the transfer, unpacking, version, process and schedule modules.
 * Each download builds a transfer window object with no display, fills its fields from the
 * arguments and runs it. It then turns the captured error into the returned reason, logging the
 * library's detail and any redirect. LimitaTransferencia and PedeCopiaNova only set fields that
 * the next Transferencia call reads and clears, so they apply to the very next transfer.
 */
#include "install/servicos_reais.h"

#include <filesystem>

#include "catalog/descompacta.h"
#include "catalog/substitui_catalogo.h"
#include "install/terminate_processo.h"
#include "platform/arquivos.h"
#include "platform/versao_pe.h"
#include "schedule/mensagens_processos.h"
#include "transfer/frm_download.h"
#include "transfer/frm_download_ftp.h"
#include "versao.h"

namespace kova::install {

namespace {

transfer::ServidorDownload ParaTransferencia(const config::ServidorDownload& s) {
  // Copies the HTTP address, FTP host, port, user and password into the transfer module's own
  // type.
  return {s.HTTP, s.FTP, s.FTPPorta, s.FTPUsuario, s.FTPSenha};
}

// The address without its last segment (the file's name).
std::string Pasta(const std::string& url) { return url.substr(0, url.rfind('/') + 1); }

}  // namespace

transfer::ServidoresDownload ServidoresDe(const config::Renovador& r) {
  return {ParaTransferencia(r.SERVIDOR1), ParaTransferencia(r.SERVIDOR2)};
}

ServicosReais::ServicosReais(platform::PortaUI& ui, errors::TratadorExcecao& tratador,
                             const config::Renovador& renovador, OpcoesServicos opcoes)
    : ui_(ui), tratador_(tratador), servidores_(ServidoresDe(renovador)), opcoes_(std::move(opcoes)) {}

bool ServicosReais::EstaConectado(const std::string& servidorHTTP) {
  return transfer::EstaConectado(servidorHTTP, opcoes_.conectividade);
}

std::string ServicosReais::BaixaHTTP(const std::string& url, const std::string& nome, const std::string& destino,
                                     const config::ConfiguracaoProxy& proxy, ResumoTransferencia* resumo) {
  transfer::JanelaDownload janela;  // no window: the logic alone
  errors::GuardaErro erro;
  // Transferencia runs here, consuming the pending bound and fresh-copy request before the fields
  // are filled.
  transfer::TFrmDownload frm(janela, ui_, erro, Transferencia(nome));
  PreencheHTTP(frm, url, nome, destino, proxy, resumo);
  // Performs the transfer; its failure is read back from erro afterwards.
  frm.FormActivate();
  return Concluido(frm, erro, resumo);
}

void ServicosReais::PreencheHTTP(transfer::TFrmDownload& frm, const std::string& url, const std::string& nome,
                                 const std::string& destino, const config::ConfiguracaoProxy& proxy,
                                 const ResumoTransferencia* resumo) {
  frm.tServidorProxy = proxy.servidor;
  frm.tPortaProxy = proxy.porta;
  frm.tUsuarioProxy = proxy.usuario;
  frm.tSenhaProxy = proxy.senha;
  frm.tLinkArquivo = url;
  frm.tNomeArquivo = nome;
  frm.tLocalArquivo = destino;
  frm.tResumo = resumo ? resumo->publicado : "";
}

std::string ServicosReais::Concluido(const transfer::TFrmDownload& frm, const errors::GuardaErro& erro,
                                     ResumoTransferencia* resumo) {
  // A hash is reported only for a transfer with no error text. After a failure recebido is
  // emptied, so a partial file's hash is never taken for the whole file's.
  if (resumo) resumo->recebido = erro.texto.empty() ? frm.resumoRecebido() : "";
  // Once per folder: every file of a moved server would say the same.
  const std::string& final = frm.enderecoFinal();
  // The key pairs the asked folder with the final one, and set insertion succeeds only the first
  // time, so later files under the same move add no line. An address with no '/' yields an empty
  // folder, since npos + 1 wraps to 0.
  if (!final.empty() && redirecionados_.insert(Pasta(frm.tLinkArquivo) + " " + Pasta(final)).second)
    platform::SetMensagem(ui_, kRedirecionado + frm.tLinkArquivo + " -> " + final, true);
  return Motivo(erro);
}

std::string ServicosReais::Motivo(const errors::GuardaErro& erro) {
  // The detail is logged only when present and different from the returned text.
  if (!erro.detalhe.empty() && erro.detalhe != erro.texto) platform::SetMensagem(ui_, kDetalhe + erro.detalhe, true);
  return erro.texto;
}

std::string ServicosReais::BaixaFTP(const std::string& pasta, const std::string& arquivo,
                                    const std::string& servidorFTP, const std::string& servidorHTTP,
                                    const config::ConfiguracaoProxy& proxy, bool passivo) {
  transfer::JanelaDownloadFTP janela;
  errors::GuardaErro erro;
  transfer::TFrmDownloadFTP frm(janela, ui_, erro, servidores_, Transferencia(arquivo));
  PreencheFTP(frm, pasta, arquivo, servidorFTP, servidorHTTP, proxy, passivo);
  frm.Executa();
  return Motivo(erro);
}

void ServicosReais::PreencheFTP(transfer::TFrmDownloadFTP& frm, const std::string& pasta, const std::string& arquivo,
                                const std::string& servidorFTP, const std::string& servidorHTTP,
                                const config::ConfiguracaoProxy& proxy, bool passivo) {
  frm.CAMINHO = pasta;
  frm.ARQUIVO = arquivo;
  frm.FTP_SERVER = servidorFTP;
  frm.HTTP_SERVER = servidorHTTP;
  frm.ftpPortaProxy = proxy.porta;
  frm.ftpServidorProxy = proxy.servidor;
  frm.ftpUsuarioProxy = proxy.usuario;
  frm.ftpSenhaProxy = proxy.senha;
  frm.Passive = passivo;
}

transfer::OpcoesTransferencia ServicosReais::Transferencia(const std::string& nome) {
  transfer::OpcoesTransferencia o = opcoes_.transferencia;
  // The catalog archive is recognised by its file name alone, ignoring case.
  const bool catalogo = platform::IguaisSemCaixa(nome, catalog::kArquivoCatalogoZip);
  // The catalog always gets kLimiteCatalogo (64 MiB) and a fresh copy, whatever was requested.
  // Other files get the pending bound, where 0 means none.
  o.limiteBytes = catalogo ? kLimiteCatalogo : limite_;
  // A cache that kept an older catalog would hold every run back until it expires.
  o.copiaNova = catalogo || copiaNova_;
  // Cleared on every call, the catalog's included, so a request made before the catalog's transfer
  // is not carried over to the next file.
  limite_ = 0;
  copiaNova_ = false;
  return o;
}

bool ServicosReais::ExecutaPrograma(const std::string& arquivo, const std::string& parametros, bool oculto,
                                    bool aguardar) {
  // The window mode is always Normal here; the Wine command and the wait bound come from the
  // options.
  return install::ExecutaPrograma(arquivo, parametros, ModoJanela::Normal, oculto, aguardar, opcoes_.comandoWine,
                                  opcoes_.limitePrograma);
}

bool ServicosReais::TerminateProcesso(const std::string& arquivo) { return install::TerminateProcesso(arquivo); }

bool ServicosReais::DescompactaArquivo(const std::string& pasta, const std::string& arquivo) {
  catalog::ProgressoDescompactacao progresso(ui_);
  return catalog::DescompactaArquivo(pasta, arquivo, &progresso);
}

std::string ServicosReais::VersaoArquivo(const std::string& arquivo) {
  const auto v = platform::LeVersaoPE(std::filesystem::path(arquivo));
  // "0" when no PE version could be read from the file.
  return v ? v->texto() : "0";
}

// A server program running where this account cannot ask it (another user,
// another session) counts as a doubt, never as nobody connected.
int ServicosReais::VerificaServidor() {
  // The server program is looked up by process name, other than this process, matched the same way
  // TerminateProcesso matches names.
  return schedule::VerificaServidor(opcoes_.janela, kVersaoProjeto,
                                    [] { return install::ProcessoEmExecucao("kovaservidor.exe"); });
}

}  // namespace kova::install

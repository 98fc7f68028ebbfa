#include "transfer/frm_download_ftp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/conversao.h"
#include "platform/escrita_segura.h"
#include "transfer/download_http.h"
#include "transfer/formato.h"

namespace kova::transfer {

namespace fs = std::filesystem;
using platform::Minusculas;

namespace {

// A name from the catalog must stay inside the local folder.
void ValidaNome(const std::string& nome) {
  if (nome.empty() || nome == "." || nome == ".." || nome.find_first_of("/\\") != std::string::npos)
    throw errors::Erro("Nome de arquivo inválido: " + nome);
}

std::string UrlFtp(const std::string& host, int porta, const std::string& caminho) {
  // "%2F": the folder is absolute, as the window always asked for it.
  return "ftp://" + host + ":" + std::to_string(porta) + "/%2F" + CodificaUrl(caminho.substr(1));
}

}  // namespace

TFrmDownloadFTP::TFrmDownloadFTP(JanelaDownloadFTP& janela, platform::PortaUI& ui, errors::TratadorExcecao& tratador,
                                 ServidoresDownload servidores, const OpcoesTransferencia& opcoes,
                                 const Cronometro* cronometro)
    : janela_(janela),
      ui_(ui),
      tratador_(tratador),
      servidores_(std::move(servidores)),
      opcoes_(opcoes),
      cronometro_(cronometro ? *cronometro : relogioPadrao_) {
  janela_.defineConexao(kConexaoInicial);
  janela_.defineArquivo(kArquivoInicial);
  janela_.habilitaCancelar(true);
}

void TFrmDownloadFTP::FormShow() {
  janela_.defineArquivo(ARQUIVO);
  cancelar_ = false;
}

void TFrmDownloadFTP::Timer1Timer() {
  try {
    DOWNLOAD_ARQUIVO();
  } catch (const std::exception& e) {
    janela_.fecha();
    tratador_.AppException(e);
    return;
  }
  janela_.fecha();
}

void TFrmDownloadFTP::BitPararClick() {
  cancelar_ = true;
  janela_.habilitaCancelar(false);
  janela_.repinta();
}

void TFrmDownloadFTP::Executa() {
  FormShow();
  Timer1Timer();
}

void TFrmDownloadFTP::DOWNLOAD_ARQUIVO() {
  ValidaNome(ARQUIVO);
  // Names are lower case on the server; the local name follows, in the given folder.
  const std::string local = CAMINHO + Minusculas(ARQUIVO);
  bool passivo = Passive;
  // The proxy fields select no kind of FTP proxy: the connection stays direct,
  // but a port filled in must be a number and turns passive mode on.
  if (!platform::Trim(ftpPortaProxy).empty()) {
    platform::ParaInteiro(platform::Trim(ftpPortaProxy));
    passivo = true;
  }
  ContaFtp conta = ContaPorHost(servidores_, FTP_SERVER);
  const std::string pasta = Minusculas(conta.pastaBase + "kova8zip/");

  ClienteCurl cliente(opcoes_);
  auto* h = static_cast<CURL*>(cliente.handle());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(h, CURLOPT_USERNAME, conta.usuario.c_str());
  curl_easy_setopt(h, CURLOPT_PASSWORD, conta.senha.c_str());
  curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, CURLFTPMETHOD_SINGLECWD);
  curl_easy_setopt(h, CURLOPT_FTPPORT, passivo ? nullptr : "-");
  std::string url = UrlFtp(FTP_SERVER, conta.porta, pasta);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  janela_.definePainel("Conectando a " + FTP_SERVER + ".");
  // The connection closes however the transfer ends, a failed connect included.
  struct Desconecta {
    JanelaDownloadFTP& janela;
    ~Desconecta() { janela.definePainel("Desconectado."); }
  } desconecta{janela_};
  cliente.ExecutaSemCorpo();  // connect, log in, change folder
  janela_.definePainel("Conectado.");

  // The local file stays as it is until a whole new one replaces it; a failed
  // or cancelled transfer is an error of the window.
  Transfere(cliente, UrlFtp(FTP_SERVER, conta.porta, pasta + Minusculas(ARQUIVO)), local);
  if (cancelar_) throw errors::Erro("Download Cancelado!");
}

void TFrmDownloadFTP::Transfere(ClienteCurl& cliente, const std::string& url, const std::string& local) {
  auto* h = static_cast<CURL*>(cliente.handle());
  janela_.defineConexao("Conectado ao servidor");
  janela_.repinta();
  cronometro_.dorme(1000);
  janela_.defineConexao("Fazendo o download da atualização...");
  janela_.repinta();

  const std::string nome = Minusculas(ARQUIVO);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  cliente.ExecutaSemCorpo();  // SIZE
  std::int64_t tamanho = std::max<std::int64_t>(cliente.tamanho(), 0);
  janela_.defineArquivo("Tamanho do arquivo " + nome + " " + std::to_string(tamanho) + " byte(s)");
  janela_.repinta();
  BytesToTransfer = static_cast<std::uint32_t>(tamanho);

  // Into a temporary file first: a broken transfer never leaves a partial
  // file under the real name, so the previous copy can always come back.
  const fs::path parcial = NomeParcial(local);
  FimTransferencia fim;
  try {
    fim = cliente.RecebeEm(parcial, this, false);
  } catch (...) {
    ApagaSeExiste(parcial);
    throw;
  }
  if (fim == FimTransferencia::Completa) {
    try {
      platform::ColocaNoLugar(parcial, local);
    } catch (...) {
      ApagaSeExiste(parcial);
      throw;
    }
  } else {
    ApagaSeExiste(parcial);
  }
  if (cancelar_) {
    platform::Mensagem m;
    m.texto = "Download Cancelado!";
    m.titulo = "Concluído";
    m.icone = platform::Icone::Nenhum;
    ui_.caixaMensagem(m);
  }
}

void TFrmDownloadFTP::WorkBegin(std::int64_t total) {
  STime = cronometro_.segundos();
  maximo_ = total > 0 ? total : BytesToTransfer;
  velocidade_ = 0;
  desenho_.reinicia();
  janela_.defineBarra(0, maximo_);
}

// Drawn (and the messages pumped) at most every 100 ms, and at the last byte.
void TFrmDownloadFTP::Work(std::int64_t bytes) {
  if (!desenho_.desenha(cronometro_.segundos(), maximo_ > 0 && bytes >= maximo_)) return;
  try {
    // Whole seconds as a 16-bit number plus the milliseconds, as the window did.
    auto ms = static_cast<std::int64_t>(std::floor((cronometro_.segundos() - STime) * 1000.0));
    double decorrido = static_cast<std::uint16_t>(ms / 1000) + static_cast<double>(ms % 1000) / 1000.0;
    if (decorrido > 0) velocidade_ = static_cast<double>(bytes) / 1024.0 / decorrido;
    janela_.definePainel(TextoVelocidadeFtp(velocidade_, maximo_, bytes));
    janela_.defineBarra(bytes, maximo_);
    ui_.processMessages();
  } catch (const std::exception&) {
    // A failing display never breaks the transfer.
  }
}

void TFrmDownloadFTP::WorkEnd() {
  janela_.definePainel("Transferência Completada.");
  BytesToTransfer = 0;
  velocidade_ = 0;
  janela_.defineBarra(0, maximo_);
}

}  // namespace kova::transfer

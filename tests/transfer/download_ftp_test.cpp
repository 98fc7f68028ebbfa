/*
 * Drives TFrmDownloadFTP against a local FTP peer serving raiz and checks what lands in local,
 * what the recording window and handler got, and which commands the peer logged. SetUp fills raiz;
 * each test starts its own ServidorFtpTeste, and Baixa builds a fresh form per call, so the window
 * and handler carry state between calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fake_ui.h"
#include "temp_dir.h"
#include "transfer/frm_download_ftp.h"
#include "transfer_fakes.h"
#include "transfer_servidores.h"

namespace kova::transfer {
namespace {

namespace fs = std::filesystem;
using testes::PastaTemp;
using ::testing::Contains;
using ::testing::IsEmpty;

// rfind from position 0 finds the prefix only at the start.
bool Tem(const std::vector<std::string>& v, const std::string& prefixo) {
  return std::any_of(v.begin(), v.end(), [&](const std::string& s) { return s.rfind(prefixo, 0) == 0; });
}

// Fetches in the given mode and reports the mode the server saw.
class DownloadFtp : public ::testing::Test {
 protected:
  PastaTemp raiz, local;
  // 200 * 1024 + 3 = 204803 bytes, the size the window reports.
  std::string conteudo = std::string(200 * 1024, 'k') + "fim";
  testes::FakeUI ui;
  testes::JanelaFtpGravadora janela;
  testes::TratadorGravador tratador;
  testes::CronometroSemPausa cronometro;
  OpcoesTransferencia opcoes;

  void SetUp() override {
    // The primary's path carries web/, as its URL does; the secondary's does not, and its content
    // differs so the test can tell which was used.
    raiz.escreve("web/contabilidade/kova8zip/modulo.zip", conteudo);
    raiz.escreve("contabilidade/kova8zip/modulo.zip", "do secundario");
  }

  ServidoresDownload Servidores(const testes::ServidorFtpTeste& s) const {
    ServidoresDownload r;
    r.primario = {"http://primario/web/", "127.0.0.1", s.porta(), "kova", "senha1"};
    r.secundario = {"http://secundario/", "localhost", s.porta(), "kova", "senha1"};
    return r;
  }

  void Baixa(const testes::ServidorFtpTeste& s, const std::string& arquivo, bool passivo,
             const std::string& host = "127.0.0.1", const std::string& portaProxy = "") {
    TFrmDownloadFTP frm(janela, ui, tratador, Servidores(s), opcoes, &cronometro);
    frm.CAMINHO = local.comBarra();
    frm.ARQUIVO = arquivo;
    frm.FTP_SERVER = host;
    frm.Passive = passivo;
    frm.ftpPortaProxy = portaProxy;
    frm.Executa();
  }

  std::vector<std::string> Arquivos() const { return testes::NomesNaPasta(local.caminho()); }
};

TEST_F(DownloadFtp, PassivoEAtivoComNomesEmMinusculas) {
  testes::ServidorFtpTeste servidor(raiz.caminho(), "kova", "senha1");
  for (bool passivo : {true, false}) {
    SCOPED_TRACE(passivo ? "passivo" : "ativo");
    // An old copy each round shows the download replaced it; clearing janela makes front() and
    // back() refer to this round only.
    local.escreve("modulo.zip", "antigo");
    janela = {};
    // Asked in capitals, the file is requested and saved in lower case.
    Baixa(servidor, "MODULO.ZIP", passivo);
    EXPECT_THAT(tratador.erros, IsEmpty());
    EXPECT_EQ(PastaTemp::le(local / "modulo.zip"), conteudo);
    // Only the one file: no temporary file left next to it.
    EXPECT_EQ(Arquivos(), (std::vector<std::string>{"modulo.zip"}));
    EXPECT_THAT(janela.arquivo, Contains("Tamanho do arquivo modulo.zip 204803 byte(s)"));
    EXPECT_EQ(janela.arquivo.front(), "...");
    EXPECT_EQ(janela.conexao.front(), "Conectando ao Servidor FTP");
    EXPECT_EQ(janela.conexao.back(), "Fazendo o download da atualização...");
    EXPECT_TRUE(Tem(janela.painel, "Download Velocidade : "));
    EXPECT_THAT(janela.painel, Contains("Transferência Completada."));
    EXPECT_EQ(janela.painel.back(), "Desconectado.");
    EXPECT_EQ(janela.fechamentos, 1);
  }
  // The log spans both rounds, so both passive and active commands are present.
  auto cmds = servidor.comandos();
  EXPECT_TRUE(Tem(cmds, "CWD /web/contabilidade/kova8zip"));
  EXPECT_TRUE(Tem(cmds, "SIZE modulo.zip"));
  EXPECT_TRUE(Tem(cmds, "RETR modulo.zip"));
  EXPECT_TRUE(Tem(cmds, "TYPE I"));
  EXPECT_TRUE(Tem(cmds, "EPSV") || Tem(cmds, "PASV"));
  EXPECT_TRUE(Tem(cmds, "EPRT") || Tem(cmds, "PORT"));
}

TEST_F(DownloadFtp, PortaDoProxyLigaOModoPassivo) {
  testes::ServidorFtpTeste servidor(raiz.caminho(), "kova", "senha1");
  Baixa(servidor, "modulo.zip", false, "127.0.0.1", "3128");
  EXPECT_THAT(tratador.erros, IsEmpty());
  EXPECT_EQ(PastaTemp::le(local / "modulo.zip"), conteudo);
  auto cmds = servidor.comandos();
  // Passive was off, yet with a proxy port no active-mode command was sent.
  EXPECT_FALSE(Tem(cmds, "EPRT") || Tem(cmds, "PORT"));

  // and a port that is not a number never connects
  Baixa(servidor, "modulo.zip", false, "127.0.0.1", "x1");
  EXPECT_THAT(tratador.erros, Contains("'x1' não é um valor inteiro válido"));
}

TEST_F(DownloadFtp, ServidorSecundarioUsaSuaPasta) {
  testes::ServidorFtpTeste servidor(raiz.caminho(), "kova", "senha1");
  Baixa(servidor, "modulo.zip", true, "localhost");
  EXPECT_THAT(tratador.erros, IsEmpty());
  // localhost selects the secondary entry, whose folder has no web/.
  EXPECT_EQ(PastaTemp::le(local / "modulo.zip"), "do secundario");
}

TEST_F(DownloadFtp, FalhaNaTransferenciaDeixaOsArquivosEAvisa) {
  testes::ServidorFtpTeste servidor(raiz.caminho(), "kova", "senha1");
  local.escreve("sumido.zip", "antigo");
  local.escreve("sumido.zip_old", "mais antigo");  // not the window's: never touched
  // sumido.zip is not on the server, so the transfer fails.
  Baixa(servidor, "sumido.zip", true);
  ASSERT_EQ(tratador.erros.size(), 1u);
  EXPECT_EQ(Arquivos(), (std::vector<std::string>{"sumido.zip", "sumido.zip_old"}));
  EXPECT_EQ(PastaTemp::le(local / "sumido.zip"), "antigo");
  EXPECT_EQ(PastaTemp::le(local / "sumido.zip_old"), "mais antigo");
  EXPECT_EQ(janela.fechamentos, 1);
}

TEST_F(DownloadFtp, ErrosDeConexaoVaoAoTratadorSemMexerNoArquivo) {
  // The client sends senha1 while the peer expects outra.
  testes::ServidorFtpTeste servidor(raiz.caminho(), "kova", "outra");  // the account is refused
  local.escreve("modulo.zip", "antigo");
  Baixa(servidor, "modulo.zip", true);
  ASSERT_EQ(tratador.erros.size(), 1u);
  EXPECT_NE(tratador.erros[0].find("Usuário ou senha"), std::string::npos) << tratador.erros[0];
  EXPECT_EQ(Arquivos(), std::vector<std::string>{"modulo.zip"});
  EXPECT_EQ(janela.fechamentos, 1);
  EXPECT_EQ(janela.painel.back(), "Desconectado.");

  // a missing published folder
  tratador.erros.clear();
  // A peer rooted at local has no web/contabilidade/kova8zip, so changing folder fails.
  testes::ServidorFtpTeste vazio(local.caminho(), "kova", "senha1");
  Baixa(vazio, "modulo.zip", true);
  ASSERT_EQ(tratador.erros.size(), 1u);
  EXPECT_EQ(Arquivos(), std::vector<std::string>{"modulo.zip"});
}

TEST_F(DownloadFtp, NomeComPastaERecusado) {
  testes::ServidorFtpTeste servidor(raiz.caminho(), "kova", "senha1");
  // A name with a folder part is refused before connecting: the peer logs no command.
  Baixa(servidor, "../fora.zip", true);
  ASSERT_EQ(tratador.erros.size(), 1u);
  EXPECT_TRUE(servidor.comandos().empty());
}

// The UI's message pumping presses "Cancelar Download" once data flows.
class UIQueCancela : public testes::FakeUI {
 public:
  // Set only after FormShow, so showing the form cannot cancel.
  TFrmDownloadFTP* frm = nullptr;
  void processMessages() override {
    FakeUI::processMessages();
    // Every pump after that presses cancel again.
    if (frm) frm->BitPararClick();
  }
};

TEST_F(DownloadFtp, CancelarDeixaOArquivoAnterior) {
  raiz.escreve("web/contabilidade/kova8zip/grande.zip", std::string(400 * 1024, 'g'));
  // 0.05 s per data block over 400 KiB keeps the transfer running long enough for the cancel to
  // land mid-way.
  testes::ServidorFtpTeste servidor(raiz.caminho(), "kova", "senha1", 0.05);
  local.escreve("grande.zip", "antigo");
  UIQueCancela cancela;
  TFrmDownloadFTP frm(janela, cancela, tratador, Servidores(servidor), opcoes, &cronometro);
  frm.CAMINHO = local.comBarra();
  frm.ARQUIVO = "grande.zip";
  frm.FTP_SERVER = "127.0.0.1";
  frm.Passive = true;
  frm.FormShow();
  // FormShow and Timer1Timer are called one by one instead of Executa, so frm can be set between
  // them.
  cancela.frm = &frm;
  frm.Timer1Timer();
  EXPECT_EQ(tratador.erros, std::vector<std::string>{"Download Cancelado!"});
  // The cancel reaches both the handler and exactly one message box titled Concluído.
  ASSERT_EQ(cancela.caixas.size(), 1u);
  EXPECT_EQ(cancela.caixas[0].texto, "Download Cancelado!");
  EXPECT_EQ(cancela.caixas[0].titulo, "Concluído");
  EXPECT_FALSE(janela.cancelarHabilitado);
  EXPECT_EQ(Arquivos(), std::vector<std::string>{"grande.zip"});
  EXPECT_EQ(PastaTemp::le(local / "grande.zip"), "antigo");
}

}  // namespace
}  // namespace kova::transfer

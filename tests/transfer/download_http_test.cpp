/*
 * Tests the HTTP and HTTPS download end to end against local test servers and proxies. The fixture
 * writes a known payload into a served folder and drives the download window TFrmDownload through
 * FormActivate. It then checks the saved file, the requests the server recorded, the texts the
 * fake window collected and the errors the recording handler received. The window is rebuilt on
 * every Baixa call, but janela, ui, tratador and servidor are fixture members, so their records
 * pile up when one test downloads more than once. Standalone tests call TdmDownload directly for
 * certificates, proxies reached through CONNECT, and URL encoding.
 */
#include "transfer/download_http.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "errors/erro.h"
#include "fake_ui.h"
#include "integrity/resumo.h"
#include "temp_dir.h"
#include "transfer/frm_download.h"
#include "transfer_fakes.h"
#include "transfer_servidores.h"

namespace kova::transfer {
namespace {

namespace fs = std::filesystem;
using testes::PastaTemp;
using ::testing::IsEmpty;

// Fills n bytes from a formula on the index, so any lost, repeated or shifted block changes the
// content; byte 0 is zero, so the data is not text-safe.
std::string Bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return s;
}

class DownloadHttp : public ::testing::Test {
 protected:
  PastaTemp raiz, destino;
  // Declared after raiz, so members are built in declaration order and the server starts on a
  // folder that already exists.
  testes::ServidorHttpTeste servidor{raiz.caminho()};
  testes::FakeUI ui;
  testes::JanelaHttpGravadora janela;
  testes::TratadorGravador tratador;
  OpcoesTransferencia opcoes;
  // 300 × 1024 + 17 = 307217 bytes, not a whole number of kilobytes, so a size rounded to whole
  // kilobytes would not match.
  std::string conteudo = Bytes(300 * 1024 + 17);

  // Runs before each test; tests that need other content overwrite this file or write other names.
  void SetUp() override { raiz.escreve("modulo.zip", conteudo); }

  // One window: fills the fields, activates it; returns the destination path.
  fs::path Baixa(const std::string& caminhoUrl, const std::string& proxyHost = "", const std::string& proxyPorta = "",
                 const std::string& usuario = "", const std::string& senha = "") {
    // A fresh window per call, so its once-only activation never blocks a later Baixa in the same
    // test.
    TFrmDownload frm(janela, ui, tratador, opcoes);
    frm.tServidorProxy = proxyHost;
    frm.tPortaProxy = proxyPorta;
    frm.tUsuarioProxy = usuario;
    frm.tSenhaProxy = senha;
    // The relative path is appended raw; spaces and other characters are left for the code under
    // test to encode.
    frm.tLinkArquivo = servidor.base() + caminhoUrl;
    frm.tNomeArquivo = "modulo.zip";
    frm.tLocalArquivo = (destino / "modulo.zip").string();
    // An empty resumo means no published hash, which also turns off keeping and resuming a partial
    // file.
    frm.tResumo = resumo;
    frm.FormActivate();
    // Captured before frm goes out of scope; it stays empty when no hash was given.
    recebido = frm.resumoRecebido();
    return destino / "modulo.zip";
  }
  std::string resumo, recebido;  // published and computed SHA-256

  // Lists every name left in the destination folder, so a leftover temporary or partial file also
  // fails the checks.
  std::vector<std::string> Arquivos() const { return testes::NomesNaPasta(destino.caminho()); }
};

TEST_F(DownloadHttp, BaixaDiretoComCabecalhosFixosETextosDaJanela) {
  auto arq = Baixa("modulo.zip");
  EXPECT_THAT(tratador.erros, IsEmpty());
  EXPECT_EQ(PastaTemp::le(arq), conteudo);
  EXPECT_EQ(Arquivos(), std::vector<std::string>{"modulo.zip"});

  auto req = servidor.requisicoes();
  // Exactly one request: no probe, retry or second attempt for a plain direct download.
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].metodo, "GET");
  EXPECT_EQ(req[0].cabecalho("Accept"), "text/html, */*");
  EXPECT_EQ(req[0].cabecalho("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_EQ(req[0].cabecalho("Cache-Control"), "no-store");
  EXPECT_EQ(req[0].cabecalho("Content-Type"), "text/html");
  // A first, direct download sends no Range, Cookie or Authorization header at all.
  EXPECT_EQ(req[0].cabecalho("Range"), "");
  EXPECT_EQ(req[0].cabecalho("Cookie"), "");
  EXPECT_EQ(req[0].cabecalho("Authorization"), "");

  // At least two wait texts: the first is the generic one and the last names the file.
  ASSERT_GE(janela.aguarde.size(), 2u);
  EXPECT_EQ(janela.aguarde.front(), "Aguarde...");
  EXPECT_EQ(janela.aguarde.back(), "Baixando - modulo.zip");
  EXPECT_EQ(janela.status.front(), "Verificando versão do atualizador...");
  EXPECT_EQ(janela.status.back(), "Download Concluído");
  EXPECT_TRUE(std::any_of(janela.status.begin(), janela.status.end(), [](const std::string& s) {
    // The speed varies between runs, so only the 100,00% prefix and the K/s suffix are checked;
    // the decimal comma follows the Brazilian format.
    return s.rfind("Baixando Atualizações - 100,00% - ", 0) == 0 && s.ends_with("K/s");
  }));
  EXPECT_EQ(janela.posicao, static_cast<std::int64_t>(conteudo.size()));
  EXPECT_EQ(janela.total, static_cast<std::int64_t>(conteudo.size()));
  // Messages were pumped more than once during the transfer, and the busy flag is cleared once it
  // ends.
  EXPECT_GT(ui.pumps, 1);
  EXPECT_FALSE(ui.ocupado);
}

// A transfer reports every block; with the clock standing still the window is
// drawn and the messages pumped at the first report and at the last byte only.
TEST_F(DownloadHttp, ProgressoDesenhadoComIntervalo) {
  // 4 << 20 = 4194304 bytes, enough for many block reports.
  raiz.escreve("grande.zip", Bytes(4 << 20));
  // A clock that never moves, so the redraw interval never elapses between the first and last
  // report.
  testes::CronometroFixo parado;
  TFrmDownload frm(janela, ui, tratador, opcoes, &parado);
  frm.tLinkArquivo = servidor.base() + "grande.zip";
  frm.tLocalArquivo = (destino / "grande.zip").string();
  const int pumpsAntes = ui.pumps;
  frm.FormActivate();
  EXPECT_THAT(tratador.erros, IsEmpty());
  const auto progresso = std::count_if(janela.status.begin(), janela.status.end(), [](const std::string& s) {
    return s.rfind("Baixando Atualizações - ", 0) == 0;
  });
  // Exactly two progress lines, one at the first report and one at the last byte, however many
  // blocks arrived.
  EXPECT_EQ(progresso, 2);
  // The last status is "Download Concluído", so the one before it is the final progress line; zero
  // elapsed seconds give 0,00K/s.
  EXPECT_EQ(janela.status.at(janela.status.size() - 2), "Baixando Atualizações - 100,00% - 0,00K/s");
  EXPECT_EQ(janela.posicao, 4 << 20);
  // Pumps stay few even with thousands of block reports, because drawing is throttled.
  EXPECT_LT(ui.pumps - pumpsAntes, 10);
}

TEST_F(DownloadHttp, SegundaAtivacaoNaoRepeteATransferencia) {
  TFrmDownload frm(janela, ui, tratador, opcoes);
  frm.tLinkArquivo = servidor.base() + "modulo.zip";
  frm.tLocalArquivo = (destino / "modulo.zip").string();
  frm.FormActivate();
  // The second activation must not start another transfer: the server sees one request.
  frm.FormActivate();
  EXPECT_EQ(servidor.requisicoes().size(), 1u);
}

TEST_F(DownloadHttp, SubstituiArquivoExistenteENomesComEspaco) {
  // An older file of the same name is replaced, not appended to or kept.
  destino.escreve("modulo.zip", "versao antiga");
  raiz.escreve("meu modulo.zip", "novo");
  auto arq = Baixa("meu modulo.zip");
  EXPECT_THAT(tratador.erros, IsEmpty());
  EXPECT_EQ(PastaTemp::le(arq), "novo");
  // The space in the file name travels percent-encoded in the request path.
  EXPECT_EQ(servidor.requisicoes().at(0).caminho, "/meu%20modulo.zip");
}

TEST_F(DownloadHttp, CorpoVazioETamanhoDesconhecido) {
  raiz.escreve("vazio.zip", "");
  auto arq = Baixa("vazio.zip");
  EXPECT_THAT(tratador.erros, IsEmpty());
  // An empty body still leaves a zero-byte file behind.
  EXPECT_TRUE(fs::exists(arq));
  EXPECT_EQ(fs::file_size(arq), 0u);

  // Cleared so the check below sees only the texts of the second download.
  janela.status.clear();
  // This server path answers without a length, so progress reports kilobytes received instead of a
  // percentage (" KB - ").
  arq = Baixa("__semtamanho/modulo.zip");
  EXPECT_THAT(tratador.erros, IsEmpty());
  EXPECT_EQ(PastaTemp::le(arq), conteudo);
  EXPECT_TRUE(std::any_of(janela.status.begin(), janela.status.end(),
                          [](const std::string& s) { return s.find(" KB - ") != std::string::npos; }));
}

// Each failure: one error for the handler in Portuguese, the library's or the
// server's own text only as its detail, and no file left (not even the old one).
TEST_F(DownloadHttp, FalhasNaoDeixamArquivoNemOAntigo) {
  // One second, so the stalled-server case fails quickly; the message reports the limit in
  // seconds.
  opcoes.tempoLimiteLeituraMs = 1000;
  // Messages name the server as host:port, so the expected texts are built with the test server's
  // port.
  const std::string servidorPorta = "127.0.0.1:" + std::to_string(servidor.porta());
  // A 404 from the server and a missing file give the same message. A redirect loop stops after 5
  // hops, non-http(s) redirect targets are refused, and a cut-off body and a silent server each
  // have their own text.
  struct Caso {
    std::string caminho;
    std::string texto;    // the whole text, or its start when it ends with "…"
    std::string detalhe;  // part of the detail
  } casos[] = {
      {"__404/modulo.zip", "Arquivo não encontrado no servidor " + servidorPorta + " (HTTP 404)",
       "HTTP/1.0 404 Not Found"},
      {"nao_existe.zip", "Arquivo não encontrado no servidor " + servidorPorta + " (HTTP 404)", "404"},
      {"__laco/modulo.zip", "O servidor " + servidorPorta + " redirecionou o pedido mais de 5 vezes", "redirects"},
      {"__301/modulo.zip?para=ftp://127.0.0.1/modulo.zip",
       "O pedido foi redirecionado para um endereço que não é http nem https: ftp://127.0.0.1/modulo.zip", "ftp"},
      {"__301/modulo.zip?para=file:///etc/passwd", "O pedido foi redirecionado para um endereço que não é…", "file"},
      {"__trunca/modulo.zip",
       "A conexão com o servidor " + servidorPorta + " foi interrompida antes do fim da transferência", "bytes"},
      {"__para/modulo.zip", "Tempo limite de leitura esgotado: nada foi recebido em 1 segundo(s)", ""},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.caminho);
    // The old file is rewritten before each case, so an empty folder afterwards proves the old
    // copy was removed too.
    destino.escreve("modulo.zip", "versao antiga");
    tratador.erros.clear();
    tratador.detalhes.clear();
    auto arq = Baixa(c.caminho);
    ASSERT_EQ(tratador.erros.size(), 1u);
    // "…" is three bytes in UTF-8, hence size() - 3 when taking the expected prefix; rfind(prefix,
    // 0) == 0 is a starts-with test.
    if (c.texto.ends_with("…"))
      EXPECT_EQ(tratador.erros[0].rfind(c.texto.substr(0, c.texto.size() - 3), 0), 0u) << tratador.erros[0];
    else
      EXPECT_EQ(tratador.erros[0], c.texto);
    // An empty detalhe always matches, because find("") returns 0.
    EXPECT_NE(tratador.detalhes[0].find(c.detalhe), std::string::npos) << tratador.detalhes[0];
    // No hash is set here, so not even a partial file may remain after a failure.
    EXPECT_TRUE(Arquivos().empty());
    EXPECT_FALSE(ui.ocupado);
  }
}

// Redirects are followed (up to 5), between http and https alike.
TEST_F(DownloadHttp, SegueRedirecionamentos) {
  // Two 302 hops and then the file: three requests in all.
  const auto arq = Baixa("__302/__302/modulo.zip");
  EXPECT_THAT(tratador.erros, IsEmpty());
  EXPECT_EQ(PastaTemp::le(arq), conteudo);
  EXPECT_EQ(servidor.requisicoes().size(), 3u);
}

// An answer compressed although not asked for is decoded (the hash is the file's).
TEST_F(DownloadHttp, RespostaCompactadaSemPedido) {
  // The hash of the uncompressed payload, so a match proves the hash was taken over the decoded
  // bytes.
  resumo = integrity::Sha256Hex(conteudo);
  const auto arq = Baixa("__gzip/modulo.zip");
  EXPECT_THAT(tratador.erros, IsEmpty());
  EXPECT_TRUE(PastaTemp::le(arq) == conteudo);
  EXPECT_EQ(recebido, resumo);
  // The request asks for identity encoding, yet this server path compresses anyway.
  EXPECT_EQ(servidor.requisicoes().back().cabecalho("Accept-Encoding"), "identity");
}

// With the published hash an interrupted transfer is continued from its
// temporary file; the hash always covers the whole file.
TEST_F(DownloadHttp, ComResumoContinuaOParcial) {
  // A published hash is what allows a partial file to be kept and resumed.
  resumo = integrity::Sha256Hex(conteudo);
  // The partial file sits beside the destination under a hidden name ending in ".parcial".
  const fs::path parcial = destino / ".modulo.zip.parcial";
  struct Caso {
    const char* nome;
    std::string parcial;      // left by an earlier try ("" : cut by the server)
    const char* caminho;      // of the next try
    std::string rangePedido;  // the Range header of the next try
    std::size_t requisicoes;  // of the next try
  };
  // 307217 / 2 = 153608 bytes; the truncating server path stops after this many bytes, so a
  // resumed request asks for "bytes=153608-".
  const std::size_t metade = conteudo.size() / 2;
  // A 206 reply continues with one request. A server ignoring Range sends everything, still in one
  // request. A partial of other content fails the hash and is fetched again without Range (two
  // requests). A partial longer than the file gets 416 and is then fetched whole.
  const Caso casos[] = {
      {"continua com 206", "", "modulo.zip", "bytes=" + std::to_string(metade) + "-", 1},
      {"servidor sem faixas: inteiro", "", "__semrange/modulo.zip", "bytes=" + std::to_string(metade) + "-", 1},
      {"parcial de outro arquivo: inteiro de novo", std::string(1000, 'x'), "modulo.zip", "", 2},
      {"parcial maior que o arquivo (416)", conteudo + "mais", "modulo.zip", "", 2},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    tratador.erros.clear();
    // An empty parcial means the partial file is first produced by a download the server cuts at
    // half.
    if (c.parcial.empty()) {
      Baixa("__trunca/modulo.zip");
      ASSERT_EQ(tratador.erros.size(), 1u);
      EXPECT_EQ(fs::file_size(parcial), metade);
      EXPECT_FALSE(fs::exists(destino / "modulo.zip"));
    } else {
      destino.escreve(".modulo.zip.parcial", c.parcial);
    }
    // Counts the earlier requests so only those of the next try are compared.
    const std::size_t antes = servidor.requisicoes().size();
    tratador.erros.clear();
    const auto arq = Baixa(c.caminho);
    EXPECT_THAT(tratador.erros, IsEmpty());
    EXPECT_TRUE(PastaTemp::le(arq) == conteudo);
    EXPECT_EQ(recebido, resumo);
    EXPECT_FALSE(fs::exists(parcial));
    const auto reqs = servidor.requisicoes();
    ASSERT_EQ(reqs.size() - antes, c.requisicoes);
    // With one request, that request carried the Range; with two, the last one is the full refetch
    // without Range.
    EXPECT_EQ(reqs.back().cabecalho("Range"), c.requisicoes == 1 ? c.rangePedido : "");
    // Removed so the next case starts with no final file in the destination.
    fs::remove(arq);
  }
  // Any other failure (here a body beyond the bound) leaves nothing to continue.
  opcoes.limiteBytes = metade;
  tratador.erros.clear();
  Baixa("modulo.zip");
  ASSERT_EQ(tratador.erros.size(), 1u);
  EXPECT_NE(tratador.erros[0].find("limite"), std::string::npos) << tratador.erros[0];
  EXPECT_TRUE(Arquivos().empty());
  opcoes.limiteBytes = 0;
  // Without a hash nothing is kept nor continued.
  resumo.clear();
  Baixa("__trunca/modulo.zip");
  EXPECT_TRUE(Arquivos().empty());
  Baixa("modulo.zip");
  EXPECT_EQ(servidor.requisicoes().back().cabecalho("Range"), "");
  EXPECT_EQ(recebido, "");
}

TEST_F(DownloadHttp, ServidorLentoMasVivoNaoEsgotaOTempo) {
  opcoes.tempoLimiteLeituraMs = 3000;
  raiz.escreve("pequeno.zip", Bytes(4000));
  // 4000 bytes in 500-byte blocks 0.1 s apart: 8 blocks over about 0.8 s, each gap far below the 3
  // s read limit.
  auto arq = Baixa("__lento/pequeno.zip?bloco=500&atraso=0.1");
  EXPECT_THAT(tratador.erros, IsEmpty());
  EXPECT_EQ(PastaTemp::le(arq), Bytes(4000));
}

TEST_F(DownloadHttp, DestinoQueNaoPodeSerApagado) {
  // A non-empty folder under the destination name cannot be deleted, so the download refuses
  // before sending any request.
  destino.escreve("modulo.zip/dentro", "x");  // a folder that is not empty
  Baixa("modulo.zip");
  ASSERT_EQ(tratador.erros.size(), 1u);
  EXPECT_EQ(tratador.erros[0], "O download não será iniciado enquanto o Programa estiver sendo Utilizado");
  EXPECT_TRUE(servidor.requisicoes().empty());
}

TEST_F(DownloadHttp, ProxyComAutenticacaoBasica) {
  // A proxy that demands basic authentication with exactly this user and password.
  testes::ProxyTeste proxy("kova", "s3nha-boa_1.0");
  const std::string porta = std::to_string(proxy.porta());

  auto arq = Baixa("modulo.zip", "127.0.0.1", porta, "kova", "s3nha-boa_1.0");
  EXPECT_THAT(tratador.erros, IsEmpty());
  EXPECT_EQ(PastaTemp::le(arq), conteudo);

  // No credentials (407) and a wrong password (401 from this proxy): both fail.
  for (auto senha : {"", "errada"}) {
    tratador.erros.clear();
    // For the empty password no user is sent either, so the proxy sees no credentials at all.
    Baixa("modulo.zip", "127.0.0.1", porta, senha[0] ? "kova" : "", senha);
    ASSERT_EQ(tratador.erros.size(), 1u) << senha;
    EXPECT_TRUE(tratador.erros[0].find("407") != std::string::npos ||
                tratador.erros[0].find("401") != std::string::npos)
        << tratador.erros[0];
    EXPECT_TRUE(Arquivos().empty());
  }
  // Only the authenticated attempt reached the origin server; the proxy stopped the other two.
  EXPECT_EQ(servidor.requisicoes().size(), 1u);
}

// A cache that holds an answer serves it again until asked for a fresh copy.
TEST_F(DownloadHttp, CopiaNovaPassaPeloCacheDoProxy) {
  // A caching proxy: the first fetch misses, the second is a hit that returns the old content
  // although the file changed in between.
  testes::ProxyCacheTeste cache;
  const std::string porta = std::to_string(cache.porta());
  const auto arq = Baixa("modulo.zip", "127.0.0.1", porta);
  raiz.escreve("modulo.zip", "publicado depois");
  Baixa("modulo.zip", "127.0.0.1", porta);
  EXPECT_EQ(PastaTemp::le(arq), conteudo);
  EXPECT_EQ(servidor.requisicoes().back().cabecalho("Pragma"), "");

  // Asking for a fresh copy adds no-cache headers, so the cache goes to the origin again and the
  // new content arrives.
  opcoes.copiaNova = true;
  Baixa("modulo.zip", "127.0.0.1", porta);
  EXPECT_THAT(tratador.erros, IsEmpty());
  EXPECT_EQ(PastaTemp::le(arq), "publicado depois");
  EXPECT_EQ(cache.resultados(), (std::vector<std::string>{"MISS", "HIT", "MISS"}));
  const auto req = servidor.requisicoes().back();
  EXPECT_EQ(req.cabecalho("Cache-Control"), "no-store, no-cache");
  EXPECT_EQ(req.cabecalho("Pragma"), "no-cache");
}

TEST_F(DownloadHttp, ValoresDoProxy) {
  // A blank host is a direct connection, whatever else is filled in.
  auto arq = Baixa("modulo.zip", "  ", "nao-numero", "u", "s");
  EXPECT_THAT(tratador.erros, IsEmpty());
  EXPECT_TRUE(fs::exists(arq));

  // A port that is not a number is a conversion error, before any request.
  Baixa("modulo.zip", "127.0.0.1", "80a");
  ASSERT_EQ(tratador.erros.size(), 1u);
  EXPECT_EQ(tratador.erros[0], "'80a' não é um valor inteiro válido");

  // A blank port is 80 (nothing listens there on this machine's loopback in the tests).
  tratador.erros.clear();
  Baixa("modulo.zip", "127.0.0.1", " ");
  ASSERT_EQ(tratador.erros.size(), 1u);
  EXPECT_EQ(tratador.erros[0], "Não foi possível conectar ao servidor proxy 127.0.0.1:80");
  // Only the first, direct download reached the server.
  EXPECT_EQ(servidor.requisicoes().size(), 1u);
}

TEST(DownloadHttps, CertificadoVerificado) {
  PastaTemp raiz, destino, certs;
  raiz.escreve("a.zip", "seguro");
  // A generated certificate the server presents; naming it in certificadosCA is what lets the
  // client accept it.
  auto cert = testes::GeraCertificado(certs.caminho());
  testes::ServidorHttpTeste servidor(raiz.caminho(), {cert.certificado, cert.chave});

  OpcoesTransferencia confia;
  confia.certificadosCA = cert.certificado.string();
  TdmDownload dm(confia);
  EXPECT_TRUE(dm.DownloadHTTP(servidor.base() + "a.zip", (destino / "a.zip").string()));
  EXPECT_EQ(PastaTemp::le(destino / "a.zip"), "seguro");

  // Through the proxy (CONNECT, with the proxy's basic authentication).
  testes::ProxyTeste proxy("kova", "s3nha");
  TdmDownload viaProxy(confia);
  viaProxy.AplicaProxy("127.0.0.1", std::to_string(proxy.porta()), "kova", "s3nha");
  EXPECT_TRUE(viaProxy.DownloadHTTP(servidor.base() + "a.zip", (destino / "c.zip").string()));
  EXPECT_EQ(PastaTemp::le(destino / "c.zip"), "seguro");
  TdmDownload recusado(confia);
  // A wrong proxy password throws an errors::Erro whose text mentions the proxy, and no file is
  // created.
  recusado.AplicaProxy("127.0.0.1", std::to_string(proxy.porta()), "kova", "errada");
  try {
    recusado.DownloadHTTP(servidor.base() + "a.zip", (destino / "d.zip").string());
    ADD_FAILURE() << "o proxy deveria recusar";
  } catch (const errors::Erro& e) {
    EXPECT_NE(std::string(e.what()).find("proxy"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(destino / "d.zip"));

  // Without the authority the certificate is refused.
  TdmDownload semCA;
  EXPECT_THROW(semCA.DownloadHTTP(servidor.base() + "a.zip", (destino / "b.zip").string()), errors::Erro);
  EXPECT_FALSE(fs::exists(destino / "b.zip"));
}

// A private authority: trusted when named (a file or a folder), refused in
// Portuguese otherwise; an http address redirected to https follows.
TEST(DownloadHttps, AutoridadePrivadaERedirecionamentoParaHttps) {
  PastaTemp raiz, destino, certs, pastaCA;
  raiz.escreve("a.zip", "seguro");
  const auto ac = testes::GeraAutoridade(certs.caminho());
  // The folder holds the authority and a non-certificate file, so loading a folder must skip what
  // it cannot read.
  fs::copy_file(ac.ca, pastaCA / "autoridade.crt");
  pastaCA.escreve("leiame.txt", "não é certificado");
  testes::ServidorHttpTeste https(raiz.caminho(), {ac.servidor.certificado, ac.servidor.chave});
  testes::ServidorHttpTeste http(raiz.caminho());
  const std::string seguro = "https://localhost:" + std::to_string(https.porta()) + "/a.zip";
  // An http address that redirects to the https one; the download must follow the scheme change.
  const std::string redirecionado = http.base() + "__301/a.zip?para=" + seguro;

  for (const auto& ca : {ac.ca, pastaCA.caminho()}) {
    SCOPED_TRACE(ca);
    OpcoesTransferencia o;
    o.certificadosCA = ca.string();
    TdmDownload dm(o);
    EXPECT_TRUE(dm.DownloadHTTP(redirecionado, (destino / "a.zip").string()));
    EXPECT_EQ(PastaTemp::le(destino / "a.zip"), "seguro");
    // enderecoFinal reports the address after redirects, here the https one.
    EXPECT_EQ(dm.enderecoFinal(), seguro);
  }

  TdmDownload semCA;
  try {
    semCA.DownloadHTTP(seguro, (destino / "b.zip").string());
    ADD_FAILURE() << "o certificado deveria ser recusado";
  } catch (const errors::Erro& e) {
    EXPECT_EQ(std::string(e.what()),
              "Falha na conexão segura com o servidor localhost:" + std::to_string(https.porta()) +
                  ": o certificado do servidor não é de uma autoridade confiável ou não é "
                  "deste servidor");
    // The Portuguese message is the error text, and the library's own wording ("certificate") goes
    // in the detail.
    EXPECT_NE(e.detalhe().find("certificate"), std::string::npos) << e.detalhe();
  }
  EXPECT_FALSE(fs::exists(destino / "b.zip"));

  OpcoesTransferencia vazia;
  vazia.certificadosCA = (destino / "nada").string();
  // A certificate path that does not exist makes the constructor itself throw.
  EXPECT_THROW(TdmDownload{vazia}, errors::Erro);
}

TEST(CodificaUrl, SoOQueNaoPodeIrNaUrl) {
  // Only characters not allowed in a URL are encoded; ç becomes its two UTF-8 bytes, %C3%A7, and
  // ?x=1 is kept.
  EXPECT_EQ(CodificaUrl("http://h/a b/ç.zip?x=1"), "http://h/a%20b/%C3%A7.zip?x=1");
  // An existing %20 is left as is, not encoded a second time.
  EXPECT_EQ(CodificaUrl("http://h/a%20b"), "http://h/a%20b");
}

}  // namespace
}  // namespace kova::transfer

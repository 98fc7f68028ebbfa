// End-to-end: the download run after a check, against a real HTTP server.
#include <algorithm>

#include "catalog/nome_remoto.h"
#include "cenario.h"
#include "install/aplica_arquivos.h"
#include "install/estado_instalacao.h"

namespace kova::testes {
namespace {

using platform::kSeparador;
namespace fs = std::filesystem;

const std::string kServidor = "Servidor para Download: Servidor Local";
const std::string kErroDownload = "Ocorreram problemas e o Download não foi Realizado!\r\n\r\nErro: ";

std::vector<std::string> ComPrefixo(const std::vector<std::string>& linhas, const std::string& prefixo) {
  std::vector<std::string> r;
  for (const auto& l : linhas)
    if (l.rfind(prefixo, 0) == 0) r.push_back(l);
  return r;
}

// Every listed file exists under its name or its "_old" name, and no "_old" is left.
void SemCopiasVelhas(const fs::path& pasta) {
  for (const auto& f : fs::directory_iterator(pasta))
    EXPECT_EQ(f.path().string().find("_old"), std::string::npos) << f.path();
}

TEST_F(Cenario, AgendadoBaixaInstalaELimpa) {
  const std::vector<ModuloPublicado> mods = {{"modulo.exe", "2.0.0.0"},        {"novo.exe", "1.0.0.1"},
                                             {"leiame.txt", "", "novo texto"}, {"pt_br.aff", "", "afixos"},
                                             {"kova9.chm", "", "ajuda nova"},  {"esquema8.exe", "8.0.0.3"},
                                             {"pacotes.exe", "8.0.0.2"},       {"igual.exe", "1.0.0.0"}};
  Publica(mods);
  Local({"modulo.exe", "1.0.0.0"});
  Local({"leiame.txt", "", "velho"}, 2020);
  Local({"kova9.chm", "", "ajuda velha"}, 2020);
  Local(mods[7]);

  EXPECT_TRUE(at->VerificaAtualizacoes(true));

  EXPECT_EQ(VersaoLocal("modulo.exe"), "2.0.0.0");
  EXPECT_EQ(VersaoLocal("novo.exe"), "1.0.0.1");
  EXPECT_EQ(Le("leiame.txt"), "novo texto");  // no archive rule: fetched under its own name
  EXPECT_EQ(Le("pt_br.aff"), "afixos");
  EXPECT_TRUE(Existe("pt_br.aff.zip"));
  EXPECT_EQ(Le("kova9.chm"), "ajuda velha");
  EXPECT_TRUE(Existe("modulo.zip"));  // the archive stays
  SemCopiasVelhas(inst.caminho());
  // Installers in their fixed order, silent when unattended; the failing one changes nothing.
  EXPECT_EQ(Executados(),
            (std::vector<std::string>{"pacotes.exe /SILENT /NORESTART", "esquema8.exe /SILENT /NORESTART"}));

  // What came is no longer ticked after the run; the run named each file.
  EXPECT_EQ(e.lista.Marcados(), 0u);
  const auto baixando = ComPrefixo(ui.historico, "Baixando: ");
  ASSERT_EQ(baixando.size(), 6u);
  std::vector<std::string> esperado = {kSeparador,
                                       "Verificação de Atualização iniciada: 01/02/2024 as 08:30.",
                                       kServidor,
                                       "Existem 6 Arquivos Disponíveis para Atualização",
                                       kSeparador,
                                       kSeparador,
                                       "Download iniciado: 01/02/2024 as 08:30.",
                                       kServidor};
  esperado.insert(esperado.end(), baixando.begin(), baixando.end());
  esperado.insert(esperado.end(),
                  {install::kArquivosVerificados + std::string("6."), "Fim da Atualização!", kSeparador});
  EXPECT_EQ(ui.historico, esperado);
  EXPECT_TRUE(ui.caixas.empty());
  EXPECT_TRUE(tratador.erros.empty());

  // The second check finds nothing.
  ui.historico.clear();
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(ui.historico.at(3), "Nenhuma Atualização no Momento...");
}

TEST_F(Cenario, InterativoComSimEInstaladoresComOpcao) {
  Publica({{"modulo.exe", "2.0.0.0"}, {"recurso8.exe", "1.0.0.0"}, {"instalarmodelo.exe", "1.0.0.0"}});
  Local({"modulo.exe", "1.0.0.0"});
  ui.respostas = {platform::Resposta::Sim};
  EXPECT_TRUE(at->VerificaAtualizacoes(false));
  EXPECT_EQ(VersaoLocal("modulo.exe"), "2.0.0.0");
  ASSERT_EQ(ui.caixas.size(), 2u);
  EXPECT_EQ(ui.caixas[1].texto, "Fim da Atualização!");
  EXPECT_EQ(Executados(), (std::vector<std::string>{"recurso8.exe ", "instalarmodelo.exe "}));
  // The history frames an interactive run as it frames an unattended one.
  EXPECT_EQ(ui.historico, (std::vector<std::string>{
                              kSeparador, "Verificação de Atualização iniciada: 01/02/2024 as 08:30.", kServidor,
                              "Existem 3 Arquivos Disponíveis para Atualização", kSeparador, kSeparador,
                              "Download iniciado: 01/02/2024 as 08:30.", kServidor,
                              install::kArquivosVerificados + std::string("3."), "Fim da Atualização!", kSeparador}));

  // Ticked by hand, with the option: silent installers.
  Local({"recurso8.exe", "0.0.0.1"});
  for (std::size_t i = 0; i < e.lista.Quantidade(); ++i) e.lista[i].marcado = e.lista[i].caption == "recurso8.exe";
  e.configuracao.descompactaInstaladores = true;
  EXPECT_TRUE(at->EfetuaDownload(false));
  EXPECT_EQ(Executados().back(), "recurso8.exe /SILENT /NORESTART");
  EXPECT_EQ(VersaoLocal("recurso8.exe"), "1.0.0.0");
}

// The terminals' updater in the shared folder is a file of the suite like the
// others; the updater's own row is never fetched.
TEST_F(Cenario, AtualizadorDosTerminaisEArquivoComum) {
  Publica({{"renovador.exe", "8.0.0.9"}, {"betarenovador.exe", "8.0.1.0"}});
  Local({"renovador.exe", "8.0.0.1"});
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(ComPrefixo(ui.historico, "Baixando: renovador.exe").size(), 1u);
  EXPECT_FALSE(Marcado("renovador.exe"));  // fetched: the refreshed row is no longer ticked
  EXPECT_EQ(VersaoLocal("renovador.exe"), "8.0.0.9");
  EXPECT_FALSE(Existe("renovador"));

  e.beta = true;
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(VersaoLocal("renovador.exe"), "8.0.1.0");
  SemCopiasVelhas(inst.caminho());
}

TEST_F(Cenario, NadaMarcado) {
  EXPECT_FALSE(at->EfetuaDownload(false));
  ASSERT_EQ(ui.caixas.size(), 1u);
  EXPECT_EQ(ui.caixas[0].texto, kErroDownload + "Nenhum Módulo foi Especificado para Download!");
}

TEST_F(Cenario, BetaSubstituiNormal) {
  Publica({{"modulo.exe", "1.0.0.0"}, {"betamodulo.exe", "1.1.0.0"}, {"outro.exe", "1.0.0.0"}});
  Local({"modulo.exe", "1.0.0.0"});
  Local({"outro.exe", "1.0.0.0"});
  EXPECT_TRUE(at->VerificaAtualizacoes(true));  // without "Vrs. Beta": nothing to do
  EXPECT_EQ(e.lista.Quantidade(), 2u);

  e.beta = true;
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_FALSE(Marcado("modulo.exe"));
  EXPECT_EQ(ComPrefixo(ui.historico, "Baixando: betamodulo.exe").size(), 1u);
  EXPECT_FALSE(Marcado("betamodulo.exe"));  // in place: no longer ticked
  EXPECT_EQ(VersaoLocal("modulo.exe"), "1.1.0.0");
  EXPECT_FALSE(Existe("betamodulo.exe"));
  EXPECT_FALSE(Existe("betamodulo.zip"));
  EXPECT_TRUE(Existe("modulo.zip"));
  SemCopiasVelhas(inst.caminho());
}

TEST_F(Cenario, ArquivoQueNaoVemFicaAntigoEARodadaFalha) {
  Publica({{"falta.exe", "2.0.0.0", "", {2024, 1, 31}, "XX", false}, {"vem.exe", "2.0.0.0"}});
  Local({"falta.exe", "1.0.0.0"});
  Local({"vem.exe", "1.0.0.0"});
  EXPECT_FALSE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(VersaoLocal("falta.exe"), "1.0.0.0");
  EXPECT_EQ(VersaoLocal("vem.exe"), "2.0.0.0");
  SemCopiasVelhas(inst.caminho());
  EXPECT_FALSE(fs::exists(inst / install::kPastaParcial));
  const auto falhas = ComPrefixo(ui.historico, install::kArquivoNaoAtualizado);
  ASSERT_EQ(falhas.size(), 1u);
  // In Portuguese; the server's own status line only as the detail for support, before it.
  const std::string servidorPorta = "127.0.0.1:" + std::to_string(http->porta());
  EXPECT_EQ(falhas[0],
            "Arquivo não atualizado: falta.exe - Arquivo não encontrado no servidor " + servidorPorta + " (HTTP 404)");
  const auto detalhe = std::find(ui.historico.begin(), ui.historico.end(), falhas[0]) - 1;
  EXPECT_EQ(*detalhe, install::kDetalhe + std::string("HTTP/1.0 404 Not Found"));
  EXPECT_EQ(ui.historico.at(ui.historico.size() - 2), std::string(install::kFimComFalhas) + "falta.exe");
  EXPECT_TRUE(tratador.erros.empty());
  // The list shows the folder as the run left it: only what failed stays ticked.
  EXPECT_TRUE(Marcado("falta.exe"));
  EXPECT_FALSE(Marcado("vem.exe"));
  auto versaoNoPc = [&](const std::string& caption) {
    for (const auto& l : e.lista.Linhas())
      if (l.caption == caption) return l.subitens[2];
    return std::string();
  };
  EXPECT_EQ(versaoNoPc("vem.exe"), "2.0.0.0");
  EXPECT_EQ(versaoNoPc("falta.exe"), "1.0.0.0");
  // The main bar counted the files done, the failed one included.
  std::vector<std::int64_t> geral;
  for (const auto& p : ui.progresso)
    if (p.barra == platform::Barra::Pro && p.maximo == 2) geral.push_back(p.posicao);
  ASSERT_GE(geral.size(), 3u);
  EXPECT_EQ(std::vector<std::int64_t>(geral.end() - 3, geral.end()), (std::vector<std::int64_t>{0, 1, 2}));
}

// The program is ending: the run stops before its next file, keeps what it
// has put in place and says that the rest is left for the next run; it is
// not a success.
TEST_F(Cenario, FinalizarParaAntesDoProximoArquivo) {
  Publica({{"alfa.exe", "2.0.0.0"}, {"bravo.exe", "2.0.0.0"}});
  Local({"alfa.exe", "1.0.0.0"});
  Local({"bravo.exe", "1.0.0.0"});
  servicos->aposBaixar = [&](const std::string& url) {
    if (url.find("alfa") != std::string::npos) e.finalizar = true;
  };
  EXPECT_FALSE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(VersaoLocal("alfa.exe"), "2.0.0.0");
  EXPECT_EQ(VersaoLocal("bravo.exe"), "1.0.0.0");
  EXPECT_FALSE(Marcado("alfa.exe"));
  EXPECT_TRUE(Marcado("bravo.exe"));
  EXPECT_EQ(ui.historico.at(ui.historico.size() - 2),
            "Atenção: o download foi interrompido porque o atualizador foi finalizado. Os arquivos baixados até aqui "
            "ficaram instalados; os demais e o banco de atualizações serão atualizados na próxima execução.");
}

// The service's stop: the file in hand is put in place and its installer runs;
// the files after it stay as they were, and the next run fetches them and
// completes the store step the stopped run left.
TEST_F(Cenario, ParadaDoServicoTerminaOArquivoEmMaos) {
  // Fetched in this order.
  Publica({{"alfa.exe", "2.0.0.0"}, {"esquema8.exe", "8.0.0.3"}, {"pacotes.exe", "8.0.0.2"}});
  Local({"alfa.exe", "1.0.0.0"});
  bool pedida = false;
  servicos->aposBaixar = [&](const std::string& url) { pedida = pedida || url.find("esquema8") != std::string::npos; };
  at->defineParada([&] { return pedida; });
  EXPECT_FALSE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(VersaoLocal("alfa.exe"), "2.0.0.0");
  EXPECT_EQ(VersaoLocal("esquema8.exe"), "8.0.0.3");
  EXPECT_FALSE(Existe("pacotes.exe"));
  EXPECT_TRUE(Marcado("pacotes.exe"));
  EXPECT_EQ(EsperaExecutados(1), (std::vector<std::string>{"esquema8.exe /SILENT /NORESTART"}));
  SemCopiasVelhas(inst.caminho());
  EXPECT_EQ(ComPrefixo(ui.historico, "Baixando: ").size(), 2u);
  EXPECT_EQ(ui.historico.at(ui.historico.size() - 2), install::kDownloadInterrompido);
  EXPECT_EQ(std::count(ui.historico.begin(), ui.historico.end(), "Fim da Atualização!"), 0);
  EXPECT_TRUE(install::ArmazenamentoPendente(e.pastaPrograma));

  at->defineParada({});
  ui.historico.clear();
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(VersaoLocal("pacotes.exe"), "8.0.0.2");
  EXPECT_EQ(ui.historico.at(ui.historico.size() - 2), "Fim da Atualização!");
  EXPECT_FALSE(install::ArmazenamentoPendente(e.pastaPrograma));
}

// A server that moved: the files follow the redirect, and the history names the
// new address once.
TEST_F(Cenario, ServidorRedirecionado) {
  const std::string antigo = http->base() + "__302/web/";
  renovador.SERVIDOR1.HTTP = antigo;
  RecriaServicos();
  Publica({{"a.exe", "2.0.0.0"}, {"b.exe", "2.0.0.0"}});
  Local({"a.exe", "1.0.0.0"});
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(VersaoLocal("a.exe"), "2.0.0.0");
  EXPECT_EQ(VersaoLocal("b.exe"), "2.0.0.0");
  const auto linhas = ComPrefixo(ui.historico, install::kRedirecionado);
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0], install::kRedirecionado + antigo + "contabilidade/kova8zip/versao.zip -> " + http->base() +
                           "web/contabilidade/kova8zip/versao.zip");
}

// Each way a fetched archive can be wrong: the module stays at its old version,
// one history line names it with the reason, the run ends as failed, and
// nothing of the bad archive is left or stored.
TEST_F(Cenario, ArquivoRuimFicaAntigoComMotivo) {
  publicacao.resumos = false;  // rows with hashes would refuse these files before installing
  struct Caso {
    std::string nome, motivo;
  };
  const std::vector<Caso> casos = {{"html.exe", "não pôde ser descompactado"},
                                   {"corrompido.exe", "não pôde ser descompactado"},
                                   {"recusado.exe", "recusada"},
                                   {"outraversao.exe", "versão 3.0.0.0"}};
  std::vector<ModuloPublicado> mods = {{"bom.exe", "2.0.0.0"}};
  for (const auto& c : casos) mods.push_back({c.nome, "2.0.0.0"});
  Publica(mods);
  for (const auto& m : mods) Local({m.nome, "1.0.0.0"});
  const std::string pub = "web/contabilidade/kova8zip/";
  servidor.escreve(pub + "html.zip", "<html><body>Manutenção</body></html>");
  const std::string zip = PastaTemp::le(publicada / "corrompido.zip");
  servidor.escreve(pub + "corrompido.zip", zip.substr(0, zip.size() / 2));
  GravaZip(publicada / "recusado.zip", "../recusado.exe", BytesDoModulo({"recusado.exe", "2.0.0.0"}), false);
  GravaZip(publicada / "outraversao.zip", "outraversao.exe", BytesDoModulo({"outraversao.exe", "3.0.0.0"}), false);

  EXPECT_FALSE(at->VerificaAtualizacoes(true));

  EXPECT_EQ(VersaoLocal("bom.exe"), "2.0.0.0");
  const auto falhas = ComPrefixo(ui.historico, install::kArquivoNaoAtualizado);
  ASSERT_EQ(falhas.size(), casos.size());
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(VersaoLocal(c.nome), "1.0.0.0");
    EXPECT_FALSE(Existe(catalog::NomeRemoto(c.nome)));
    const auto linha = std::find_if(falhas.begin(), falhas.end(), [&](const std::string& l) {
      return l.rfind(install::kArquivoNaoAtualizado + c.nome + " - ", 0) == 0;
    });
    ASSERT_NE(linha, falhas.end());
    EXPECT_NE(linha->find(c.motivo), std::string::npos) << *linha;
  }
  EXPECT_EQ(ui.historico.at(ui.historico.size() - 2).rfind(install::kFimComFalhas, 0), 0u);
  EXPECT_FALSE(fs::exists(inst.caminho().parent_path() / "recusado.exe"));
  EXPECT_FALSE(fs::exists(inst / install::kPastaParcial));
  SemCopiasVelhas(inst.caminho());
}

TEST_F(Cenario, ConexaoPerdidaEntreDoisArquivos) {
  Publica({{"a.exe", "2.0.0.0"}, {"b.exe", "2.0.0.0"}});
  Local({"a.exe", "1.0.0.0"});
  Local({"b.exe", "1.0.0.0"});
  servicos->aposBaixar = [&](const std::string& url) {
    if (url.find("/a.zip") != std::string::npos) http.reset();  // the server goes away
  };
  EXPECT_FALSE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(ui.historico.at(ui.historico.size() - 2),
            kErroDownload +
                "Problemas encontrados com a conexão de internet. Por favor, verifique! ...ou tente novamente mais "
                "tarde!");
  EXPECT_EQ(VersaoLocal("a.exe"), "2.0.0.0");
  EXPECT_EQ(VersaoLocal("b.exe"), "1.0.0.0");  // nothing is set aside before its fetch
  EXPECT_FALSE(Existe("b.exe_old"));

  // A later run handles the same file and drops the set-aside copy.
  servicos->aposBaixar = nullptr;
  http = std::make_unique<ServidorHttpTeste>(servidor.caminho());
  renovador.SERVIDOR1.HTTP = http->base() + "web/";
  RecriaServicos();
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(VersaoLocal("b.exe"), "2.0.0.0");
  SemCopiasVelhas(inst.caminho());  // a.exe's copy went at the start of the run
}

TEST_F(Cenario, UsuariosConectadosAoServidor) {
  Publica({{"kovaservidor.exe", "2.0.0.0"}, {"a.exe", "2.0.0.0"}});
  Local({"kovaservidor.exe", "1.0.0.0"});
  servicos->usuarios = 2;
  EXPECT_FALSE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(ui.historico.at(ui.historico.size() - 2),
            kErroDownload + "Existem (2) usuários conectados ao sistema! \r\ndesconecte-os e tente outra vez...");
  EXPECT_EQ(VersaoLocal("kovaservidor.exe"), "1.0.0.0");
  EXPECT_FALSE(Existe("kovaservidor.exe_old"));
  EXPECT_FALSE(Existe("a.exe"));

  servicos->usuarios = 1;
  EXPECT_FALSE(at->EfetuaDownload(false));
  EXPECT_EQ(ui.caixas.back().texto,
            kErroDownload + "Existe (1) usuário conectado ao sistema! \r\ndesconecte-o e tente outra vez...");

  servicos->usuarios = 0;
  EXPECT_TRUE(at->EfetuaDownload(false));
  EXPECT_EQ(VersaoLocal("kovaservidor.exe"), "2.0.0.0");
  EXPECT_EQ(EsperaExecutados(1), (std::vector<std::string>{"kovaservidor.exe "}));  // started again
}

// The server program as a process: the run stops before anything is set aside.
TEST_F(Cenario, ProgramaServidorComUsuariosConectados) {
  Publica({{"kovaservidor.exe", "2.0.0.0"}, {"a.exe", "2.0.0.0"}});
  Local({"kovaservidor.exe", "1.0.0.0"});
  Local({"a.exe", "1.0.0.0"});
  {
    ParMensagens servidor("kova-servidor-conexoes", {"--usuarios", "3"}, "TfKOVAServidor");
    EXPECT_FALSE(at->VerificaAtualizacoes(true));
    EXPECT_EQ(ui.historico.at(ui.historico.size() - 2),
              kErroDownload + "Existem (3) usuários conectados ao sistema! \r\ndesconecte-os e tente outra vez...");
    EXPECT_EQ(VersaoLocal("kovaservidor.exe"), "1.0.0.0");
    EXPECT_EQ(VersaoLocal("a.exe"), "1.0.0.0");
    EXPECT_FALSE(Existe("kovaservidor.exe_old"));
    EXPECT_FALSE(Existe("a.exe_old"));
  }
  // Without the server program nobody is connected.
  EXPECT_TRUE(at->EfetuaDownload(false));
  EXPECT_EQ(VersaoLocal("kovaservidor.exe"), "2.0.0.0");
}

TEST_F(Cenario, CaminhoAcelerado) {
  Publica({{"turbo_baixador.exe", "1.2.0.15"}, {"a.exe", "2.0.0.0"}, {"b.exe", "2.0.0.0"}, {"betac.exe", "2.0.0.0"}});
  Local({"a.exe", "1.0.0.0"});
  Local({"b.exe", "1.0.0.0"});
  e.configuracao.acelerador = true;
  // A running accelerator is ended before the module is set aside.
  std::vector<bool> modulosNoLugar;
  servicos->antesDeTerminar = [&] { modulosNoLugar.push_back(Existe("a.exe") && Existe("b.exe")); };
  EXPECT_TRUE(at->VerificaAtualizacoes(true));  // the accelerator is missing: fetched first
  EXPECT_EQ(modulosNoLugar, (std::vector<bool>{true, true}));
  EXPECT_EQ(VersaoLocal("turbo_baixador.exe"), "1.2.0.15");
  EXPECT_EQ(VersaoLocal("a.exe"), "2.0.0.0");
  EXPECT_EQ(VersaoLocal("b.exe"), "2.0.0.0");
  const std::string url = http->base() + "web/contabilidade/kova8zip/";
  const std::string parcial = e.pasta + install::kPastaParcial + "/";
  EXPECT_EQ(Executados(), (std::vector<std::string>{"turbo_baixador.exe " + url + "a.zip " + parcial + " a.zip    ",
                                                    "turbo_baixador.exe " + url + "b.zip " + parcial + " b.zip    "}));
  EXPECT_EQ(ComPrefixo(ui.historico, "Baixando "),
            (std::vector<std::string>{"Baixando 1 de 2  -  a.exe", "Baixando 2 de 2  -  b.exe"}));

  // The next check fetches the catalog through the accelerator too.
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(Executados().back(), "turbo_baixador.exe " + url + "versao.zip " + e.CAMINHO_ESQUEMA + " versao.zip    ");
}

TEST_F(Cenario, AceleradorQueNaoIniciaUsaOCaminhoSimples) {
  ModuloPublicado turbo{"turbo_baixador.exe", "1.2.0.15"};
  Publica(
      {turbo, {"a.exe", "2.0.0.0"}, {"b.exe", "2.0.0.0"}, {"esquema8.exe", "8.0.0.3"}, {"complem8.exe", "8.0.0.1"}});
  Local(turbo);
  Local({"a.exe", "1.0.0.0"});
  opcoes.comandoWine = "/sem/wine";
  RecriaServicos();
  e.configuracao.acelerador = true;
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(VersaoLocal("a.exe"), "2.0.0.0");
  EXPECT_EQ(VersaoLocal("b.exe"), "2.0.0.0");
  // One line for the catalog fetch of the check, one for the run.
  EXPECT_EQ(ComPrefixo(ui.historico, "O acelerador não pôde ser iniciado").size(), 2u);
  // Without Wine the installers cannot run: one line each that says why, and the run goes on.
  const std::string semWine =
      " - programa do Windows que não pôde ser iniciado; no Linux ele precisa do Wine ([TRANSFERENCIA] ComandoWine em "
      "renovador.ini)";
  EXPECT_EQ(ComPrefixo(ui.historico, install::kInstaladorNaoExecutado),
            (std::vector<std::string>{install::kInstaladorNaoExecutado + "ESQUEMA8.exe" + semWine,
                                      install::kInstaladorNaoExecutado + "COMPLEM8.exe" + semWine}));
  EXPECT_EQ(ui.historico.at(ui.historico.size() - 2), "Fim da Atualização!");
  SemCopiasVelhas(inst.caminho());
}

// Listed in the catalog but not on the server: the files come without it.
TEST_F(Cenario, AceleradorQueNaoVemDoServidorDeixaORunContinuar) {
  Publica({{"turbo_baixador.exe", "1.2.0.15", "", {2024, 1, 31}, "XX", false}, {"a.exe", "2.0.0.0"}});
  Local({"a.exe", "1.0.0.0"});
  e.configuracao.acelerador = true;
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(VersaoLocal("a.exe"), "2.0.0.0");
  EXPECT_FALSE(Existe("turbo_baixador.exe"));
  EXPECT_EQ(ComPrefixo(ui.historico, "O acelerador não pôde ser baixado; o download continua sem ele: ").size(), 1u);
  EXPECT_EQ(ui.historico.at(ui.historico.size() - 2), "Fim da Atualização!");
}

TEST_F(Cenario, PorFtpPassivoEAtivo) {
  // The FTP window takes the primary server's files from "/web/contabilidade/kova8zip/".
  // falta.exe and dados.txt are in the catalog only; dados.txt is fetched under its own name.
  Publica({{"a.exe", "2.0.0.0"},
           {"falta.exe", "2.0.0.0", "", {2024, 1, 31}, "XX", false},
           {"dados.txt", "", "novos", {2024, 1, 31}, "XX", false}});
  ServidorFtpTeste ftp(servidor.caminho(), "kova", "senha");
  UsaFtp(ftp.porta(), "kova", "senha");
  for (bool passivo : {true, false}) {
    e.configuracao.passivo = passivo;
    Local({"a.exe", "1.0.0.0"});
    Local({"falta.exe", "1.0.0.0"});
    Local({"dados.txt", "", "velhos"}, 2020);
    EXPECT_FALSE(at->VerificaAtualizacoes(true)) << passivo;
    EXPECT_EQ(ComPrefixo(ui.historico, install::kFimComFalhas).size(), 1u);
    ui.historico.clear();
    EXPECT_EQ(VersaoLocal("a.exe"), "2.0.0.0") << passivo;
    EXPECT_EQ(VersaoLocal("falta.exe"), "1.0.0.0") << passivo;
    EXPECT_EQ(Le("dados.txt"), "velhos");
    SemCopiasVelhas(inst.caminho());
  }
}

TEST_F(Cenario, BibliotecaSemVersaoEBuscadaECopiada) {
  Publica({{"a.exe", "1.0.0.0"}});
  inst.escreve("7z.dll", "sem versão");
  e.pasta = inst.comBarra() + "suite/";
  fs::create_directories(e.pasta);
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(VersaoLocal("7z.dll"), "9.20.0.0");
  EXPECT_EQ(servicos->VersaoArquivo(e.pasta + "7z.dll"), "9.20.0.0");
  EXPECT_FALSE(fs::exists(e.pasta + "7za.dll"));  // 7za.dll had its version: not fetched, not copied
}

}  // namespace
}  // namespace kova::testes

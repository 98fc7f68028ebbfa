// End-to-end: what the server sends is checked before it is used, against the
// real HTTP and FTP servers.
#include <algorithm>
#include <random>

#include "catalog/descompacta.h"
#include "cenario.h"
#include "integrity/assinatura.h"
#include "integrity/catalogo_assinado.h"
#include "platform/arquivos.h"
#include "transfer/servidores.h"
#include "versao.h"

namespace kova::testes {
namespace {

namespace fs = std::filesystem;

const std::string kErroVerificacao =
    "Ocorreram problemas e a Verificação de Atualização não foi Realizada!\r\n\r\nErro: ";

std::size_t Conta(const std::vector<std::string>& linhas, const std::string& linha) {
  return static_cast<std::size_t>(std::count(linhas.begin(), linhas.end(), linha));
}

class Integridade : public Cenario {
 protected:
  enum class Via { Http, Ftp, Acelerador };

  // a.exe arrives with other bytes than published; b.exe is intact.
  void ArquivoAlterado(Via via) {
    std::vector<ModuloPublicado> mods = {{"a.exe", "2.0.0.0"}, {"b.exe", "2.0.0.0"}};
    if (via == Via::Acelerador) mods.push_back({"turbo_baixador.exe", "1.2.0.15"});
    Publica(mods);
    GravaZip(publicada / "a.zip", "a.exe", BytesDoModulo({"a.exe", "6.6.6.6"}), false);
    Local({"a.exe", "1.0.0.0"});
    Local({"b.exe", "1.0.0.0"});
    std::unique_ptr<ServidorFtpTeste> ftp;
    if (via == Via::Ftp) {
      ftp = std::make_unique<ServidorFtpTeste>(servidor.caminho(), "kova", "senha");
      UsaFtp(ftp->porta(), "kova", "senha");
    }
    if (via == Via::Acelerador) {
      Local(mods.back());
      e.configuracao.acelerador = true;
    }
    EXPECT_FALSE(at->VerificaAtualizacoes(true));
    EXPECT_EQ(VersaoLocal("a.exe"), "1.0.0.0");  // the set-aside copy came back
    EXPECT_EQ(VersaoLocal("b.exe"), "2.0.0.0");  // the other files went on
    EXPECT_FALSE(Existe("a.zip"));
    EXPECT_FALSE(Existe("a.exe_old"));
    EXPECT_EQ(Conta(ui.historico, install::TextoArquivoAlterado("a.zip")), 1u);
    EXPECT_EQ(Conta(ui.historico, install::kArquivosVerificados + std::string("1.")), 1u);
    EXPECT_EQ(ui.historico.at(ui.historico.size() - 2).rfind(install::kFimComFalhas, 0), 0u);
    if (via == Via::Acelerador) {
      EXPECT_EQ(Executados().size(), 3u);  // the catalog and both files through the accelerator
    }
  }
};

TEST_F(Integridade, ArquivoAlteradoPorHttp) { ArquivoAlterado(Via::Http); }
TEST_F(Integridade, ArquivoAlteradoPorFtp) { ArquivoAlterado(Via::Ftp); }
TEST_F(Integridade, AceleradorQueEscreveOutrosBytes) { ArquivoAlterado(Via::Acelerador); }

TEST_F(Integridade, CatalogoSemResumoAvisaUmaVezPorExecucao) {
  publicacao.resumos = false;
  Publica({{"a.exe", "2.0.0.0"}, {"b.exe", "2.0.0.0"}});
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(VersaoLocal("a.exe"), "2.0.0.0");
  EXPECT_EQ(Conta(ui.historico, install::kSemResumo), 1u);
  EXPECT_EQ(ui.historico.at(ui.historico.size() - 2), "Fim da Atualização!");
}

// A large file whose transfer stalls halfway (the server goes silent and the
// read time-out of renovador.ini ends it) is continued by the next run from
// its partial file when the server honours ranges, fetched whole in one
// request when it does not, and verified either way. Without a published hash
// nothing is kept to continue.
TEST_F(Cenario, TransferenciaInterrompidaContinuaNaProximaExecucao) {
  struct Caso {
    const char* nome;
    bool resumos;
    std::string servidor;  // of the next run
  };
  const std::vector<Caso> casos = {{"servidor com faixas", true, "web/"},
                                   {"servidor sem faixas", true, "__semrange/web/"},
                                   {"catálogo sem resumos", false, "web/"}};
  renovador.TRANSFERENCIA.TempoLimiteLeitura = 1;
  opcoes.transferencia = transfer::OpcoesDe(renovador);
  std::mt19937 gerador(17);
  for (std::size_t i = 0; i < casos.size(); ++i) {
    const Caso& c = casos[i];
    SCOPED_TRACE(c.nome);
    const std::string nome = "dados" + std::to_string(i) + ".dic", remoto = nome + ".zip";
    std::string bytes(8u << 20, '\0');
    for (auto& b : bytes) b = static_cast<char>(gerador());
    publicacao.resumos = c.resumos;
    Publica({{nome, "", bytes}});
    const auto metade = static_cast<std::int64_t>(fs::file_size(publicada / remoto) / 2);
    const auto pedidos = [&] {
      std::vector<ServidorHttpTeste::Requisicao> r;
      for (const auto& q : http->requisicoes())
        if (q.caminho.size() > remoto.size() && q.caminho.ends_with("/" + remoto)) r.push_back(q);
      return r;
    };

    // The check without the download, then a run against a server that stalls halfway.
    renovador.SERVIDOR1.HTTP = http->base() + "web/";
    RecriaServicos();
    EXPECT_TRUE(at->VerificaAtualizacoes(false));  // the question's default answer: not now
    renovador.SERVIDOR1.HTTP = http->base() + "__para/web/";
    RecriaServicos();
    EXPECT_FALSE(at->EfetuaDownload(true));
    EXPECT_FALSE(Existe(nome));
    const fs::path parcial = inst / install::kPastaParcial / ("." + remoto + ".parcial");
    std::error_code ec;
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(parcial, ec)), c.resumos ? metade : -1);

    // The next run.
    const std::size_t antes = pedidos().size();
    renovador.SERVIDOR1.HTTP = http->base() + c.servidor;
    RecriaServicos();
    ui.historico.clear();
    EXPECT_TRUE(at->VerificaAtualizacoes(true));
    EXPECT_EQ(Le(nome), bytes);
    const auto depois = pedidos();
    ASSERT_EQ(depois.size(), antes + 1);
    EXPECT_EQ(depois.back().cabecalho("Range"), c.resumos ? "bytes=" + std::to_string(metade) + "-" : "");
    EXPECT_EQ(Conta(ui.historico, install::kArquivosVerificados + std::string("1.")), c.resumos ? 1u : 0u);
    EXPECT_FALSE(fs::exists(inst / install::kPastaParcial));
  }
}

class CatalogoAssinado : public Cenario {
 protected:
  void SetUp() override {
    Cenario::SetUp();
    e.chavePublica = integrity::ParaBase64(par.publica);
    publicacao.chaveSecreta = par.secreta;
    publicacao.serie = 100;
    Publica({{"a.exe", "2.0.0.0"}});
    Local({"a.exe", "2.0.0.0"});
    EXPECT_TRUE(at->VerificaAtualizacoes(true));
    aceito = Catalogo();
  }
  std::string Catalogo() const {
    auto p = platform::ProcuraSemCaixa(e.CAMINHO_ESQUEMA, "versao.xml");
    return p ? PastaTemp::le(*p) : "";
  }
  long long Serie() const { return integrity::SerieAceita(inst / integrity::kArquivoEstado); }
  bool BuscouModulo() const {
    for (const auto& r : http->requisicoes())
      if (r.caminho.find("a.zip") != std::string::npos) return true;
    return false;
  }

  integrity::ParDeChaves par = integrity::GeraParDeChaves();
  std::string aceito;
};

TEST_F(CatalogoAssinado, AceitoEOMesmoOutraVez) {
  EXPECT_EQ(Serie(), 100);
  EXPECT_NE(aceito.find("a.exe"), std::string::npos);
  EXPECT_EQ(fs::status(inst / integrity::kArquivoEstado).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(at->VerificaAtualizacoes(true));  // the same serial again
  EXPECT_EQ(Serie(), 100);
}

// The download run's start-of-run repair must not bring the previous catalog
// back beside the accepted one: each file is checked against the new rows.
// The accepted archive served again afterwards is a replay and is refused.
TEST_F(CatalogoAssinado, NovoCatalogoInstalaAAtualizacaoEORepetidoERecusado) {
  const std::string serie100 = PastaTemp::le(publicada / "versao.zip");
  publicacao.serie = 101;
  Publica({{"a.exe", "3.0.0.0"}});
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(Serie(), 101);
  EXPECT_EQ(VersaoLocal("a.exe"), "3.0.0.0");
  EXPECT_FALSE(platform::ProcuraSemCaixa(e.CAMINHO_ESQUEMA, integrity::kArquivoAssinatura));
  const std::string aceito101 = Catalogo();

  servidor.escreve("web/contabilidade/kova8zip/versao.zip", serie100);
  EXPECT_FALSE(at->VerificaAtualizacoes(true));
  EXPECT_NE(
      ui.historico.at(ui.historico.size() - 2).find("(série 100) que o último aceito nesta instalação (série 101)"),
      std::string::npos)
      << ui.historico.at(ui.historico.size() - 2);
  EXPECT_EQ(Catalogo(), aceito101);
  EXPECT_EQ(Serie(), 101);
  EXPECT_EQ(VersaoLocal("a.exe"), "3.0.0.0");
}

TEST_F(CatalogoAssinado, RecusasMantemOCatalogoAnteriorENadaEBaixado) {
  const auto outra = integrity::GeraParDeChaves();
  const long long agora = platform::SegundosLocais(relogio.agora());
  struct Caso {
    const char* nome;
    std::function<void(OpcoesPublicacao&)> prepara;
    std::function<void()> altera;  // after publishing
    std::string trecho;
  };
  const std::vector<Caso> casos = {
      {"sem assinatura", [](OpcoesPublicacao& o) { o.chaveSecreta.clear(); }, nullptr, "não está assinado"},
      {"outra chave", [&](OpcoesPublicacao& o) { o.chaveSecreta = outra.secreta; }, nullptr,
       "não confere com a chave pública"},
      {"série repetida de um catálogo mais antigo", [](OpcoesPublicacao& o) { o.serie = 99; }, nullptr,
       "mais antigo (série 99) que o último aceito nesta instalação (série 100)"},
      {"vencido", [&](OpcoesPublicacao& o) { o.validade = agora - 60; }, nullptr, "validade da assinatura terminou"},
      {"catálogo alterado", nullptr,
       [&] {
         auto entradas = catalog::LeEntradas(publicada / "versao.zip", {"VERSAO.XML", "VERSAO.SIG"}, 1 << 20);
         std::string& xml = entradas["VERSAO.XML"];
         xml.replace(xml.find("3.0.0.0"), 7, "4.0.0.0");
         GravaZipEntradas(publicada / "versao.zip", {{"VERSAO.XML", xml}, {"VERSAO.SIG", entradas["VERSAO.SIG"]}});
       },
       "é diferente do que foi assinado"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    OpcoesPublicacao o = publicacao;
    o.serie = 200;
    if (c.prepara) c.prepara(o);
    testes::Publica(publicada,
                    {{"a.exe", "3.0.0.0"},
                     {"renovador.exe", kova::kVersaoProjeto},
                     {"7z.dll", "9.20.0.0"},
                     {"7za.dll", "9.20.0.0"}},
                    o);
    if (c.altera) c.altera();
    ui.historico.clear();
    EXPECT_FALSE(at->VerificaAtualizacoes(true));
    ASSERT_GE(ui.historico.size(), 2u);
    const std::string& msg = ui.historico.at(ui.historico.size() - 2);
    EXPECT_EQ(msg.rfind(kErroVerificacao + "Catálogo de versões recusado: ", 0), 0u) << msg;
    EXPECT_NE(msg.find(c.trecho), std::string::npos) << msg;
    EXPECT_NE(msg.find("O catálogo anterior foi mantido."), std::string::npos) << msg;
    EXPECT_EQ(Catalogo(), aceito);
    EXPECT_FALSE(Existe("versao.zip"));
    EXPECT_EQ(Serie(), 100);
    EXPECT_EQ(VersaoLocal("a.exe"), "2.0.0.0");
    EXPECT_FALSE(BuscouModulo());
  }
  // Interactive: the same refusal in a message box.
  testes::Publica(publicada, {{"a.exe", "3.0.0.0"}}, OpcoesPublicacao{});
  EXPECT_FALSE(at->VerificaAtualizacoes(false));
  ASSERT_FALSE(ui.caixas.empty());
  EXPECT_EQ(ui.caixas.back().icone, platform::Icone::Erro);
  EXPECT_NE(ui.caixas.back().texto.find("não está assinado"), std::string::npos);
}

TEST_F(Cenario, SemChaveConfiguradaCatalogoAssinadoOuNaoComoAntes) {
  publicacao.chaveSecreta = integrity::GeraParDeChaves().secreta;
  Publica({{"a.exe", "2.0.0.0"}});
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(VersaoLocal("a.exe"), "2.0.0.0");
  // No key: no serial is taken from the unverified signature.
  EXPECT_EQ(integrity::SerieAceita(inst / integrity::kArquivoEstado), 0);
}

// Behind a cache that holds older copies: the catalog is asked fresh, and an
// archive that fails its hash is fetched once more past the cache.
TEST_F(Integridade, CacheDoProxyComCopiasAntigas) {
  ProxyCacheTeste cache;
  e.proxy.servidor = "127.0.0.1";
  e.proxy.porta = std::to_string(cache.porta());
  Publica({{"a.exe", "2.0.0.0"}, {"b.exe", "2.0.0.0"}});
  Local({"a.exe", "1.0.0.0"});
  Local({"b.exe", "1.0.0.0"});
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  ASSERT_EQ(VersaoLocal("a.exe"), "2.0.0.0");

  Publica({{"a.exe", "3.0.0.0"}, {"b.exe", "2.0.0.0"}});
  ui.historico.clear();
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(VersaoLocal("a.exe"), "3.0.0.0");
  EXPECT_EQ(Conta(ui.historico, install::TextoCopiaNova("a.zip")), 1u);
  EXPECT_EQ(Conta(ui.historico, install::TextoArquivoAlterado("a.zip")), 0u);
  EXPECT_EQ(ui.historico.at(ui.historico.size() - 2), install::kFimAtualizacao);
  // Catalog fresh, archive from the cache (old), then fresh.
  const auto r = cache.resultados();
  ASSERT_GE(r.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(r.end() - 3, r.end()), (std::vector<std::string>{"MISS", "HIT", "MISS"}));
}

}  // namespace
}  // namespace kova::testes

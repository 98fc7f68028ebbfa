#include "store/salva_arquivos.h"

#include <gtest/gtest.h>

#include "pe/gera_pe.h"
#include "store_teste.h"

namespace kova::testes {
namespace {

class SalvaArquivosTeste : public StoreTeste {};

catalog::RegistroCatalogo Registro(const std::string& arquivo, double versao) {
  catalog::RegistroCatalogo r;
  r.ARQUIVO = arquivo;
  r.VERSAO = versao;
  r.DATA = {2024, 1, 31};
  return r;
}

// Notes the wait panel and the run's bar at each pump of the loop.
class UIDoLaco : public FakeUI {
 public:
  std::vector<std::string> noLaco;
  void processMessages() override {
    FakeUI::processMessages();
    const auto& p = progresso.back();
    noLaco.push_back(std::string(aguarde ? "aguarde " : "") + (p.barra == platform::Barra::Pro ? "Pro " : "? ") +
                     std::to_string(p.posicao) + "/" + std::to_string(p.maximo));
  }
};

TEST_F(SalvaArquivosTeste, PercorreOCatalogoInteiroComBetaPeloNomeSimples) {
  store::Tdm dm(contexto());
  ferramentas::GravaPE(pastaSuite() + "kova8.exe", ferramentas::VersaoDeTexto("8.0.26.1"));
  dir.escreve("kova/ajuda.chm", "texto");
  const std::vector<catalog::RegistroCatalogo> catalogo = {Registro("BetaKova8.exe", 80261), Registro("../x.exe", 1),
                                                           Registro("ajuda.chm", 0)};
  UIDoLaco vista;
  std::vector<std::string> ignorados;
  store::SalvaArquivosNoBanco(dm, catalogo, pastaSuite(), vista, true, [&](const catalog::RegistroCatalogo& r) {
    if (r.ARQUIVO.find("..") == std::string::npos) return false;
    ignorados.push_back(r.ARQUIVO);
    return true;
  });
  EXPECT_FALSE(dm.conTabEXE().conectada());  // released until the next run

  // A row passed over keeps its number.
  EXPECT_EQ(vista.baixando,
            (std::vector<std::string>{"Atualizando Dados 1 de 3  -  kova8.exe", "Atualizando Dados 2 de 3  -  ../x.exe",
                                      "Atualizando Dados 3 de 3  -  ajuda.chm", ""}));
  EXPECT_EQ(ignorados, std::vector<std::string>{"../x.exe"});
  EXPECT_EQ(vista.noLaco, (std::vector<std::string>{"aguarde Pro 1/3", "aguarde Pro 2/3", "aguarde Pro 3/3"}));
  // Unattended: history and balloon for what was written (ajuda.chm has no version: true, not stored).
  EXPECT_EQ(vista.historico, (std::vector<std::string>{"Atualizando Dados 1 de 3  -  kova8.exe",
                                                       "Atualizando Dados 3 de 3  -  ajuda.chm"}));
  EXPECT_EQ(vista.baloes, vista.historico);
  EXPECT_FALSE(vista.aguarde);
  ASSERT_FALSE(vista.progresso.empty());
  EXPECT_EQ(vista.progresso.back().barra, platform::Barra::Pro);
  EXPECT_EQ(vista.progresso.back().posicao, 0);
  auto a = abre();
  auto l = Linhas(a, "SELECT ARQUIVO, NOMEARQSALVO FROM ATUALIZACAO");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(Texto(l[0][0]), "Kova8.exe");
  EXPECT_EQ(Texto(l[0][1]), "Kova8");  // the name as the catalog spells it, not the share's "kova8.exe"

  // Interactive, and the second run finds the same versions: nothing reported.
  FakeUI outra;
  store::SalvaArquivosNoBanco(dm, catalogo, pastaSuite(), outra, false);
  EXPECT_TRUE(outra.historico.empty());
  EXPECT_TRUE(outra.caixas.empty());
}

TEST_F(SalvaArquivosTeste, BancoDesligadoNaoPercorre) {
  install::BancoDesligado desligado;
  store::SalvaArquivosNoBanco(desligado, {Registro("kova8.exe", 1)}, pastaSuite(), ui, true);
  EXPECT_TRUE(ui.baixando.empty() || ui.baixando.back().empty());
  EXPECT_TRUE(ui.historico.empty());
  EXPECT_FALSE(ui.aguarde);
}

}  // namespace
}  // namespace kova::testes

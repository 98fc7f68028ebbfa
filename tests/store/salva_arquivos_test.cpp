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

TEST_F(SalvaArquivosTeste, PercorreOCatalogoInteiroComBetaPeloNomeSimples) {
  store::Tdm dm(contexto());
  ferramentas::GravaPE(pastaSuite() + "kova8.exe", ferramentas::VersaoDeTexto("8.0.26.1"));
  dir.escreve("kova/ajuda.chm", "texto");
  const std::vector<catalog::RegistroCatalogo> catalogo = {Registro("BetaKova8.exe", 80261), Registro("ajuda.chm", 0)};
  store::SalvaArquivosNoBanco(dm, catalogo, pastaSuite(), ui, true);

  EXPECT_EQ(ui.baixando, (std::vector<std::string>{"Atualizando Dados 1 de 2  -  kova8.exe",
                                                   "Atualizando Dados 2 de 2  -  ajuda.chm", ""}));
  // Unattended: history and balloon for what was written (ajuda.chm has no version: true, not stored).
  EXPECT_EQ(ui.historico, (std::vector<std::string>{"Atualizando Dados 1 de 2  -  kova8.exe",
                                                    "Atualizando Dados 2 de 2  -  ajuda.chm"}));
  EXPECT_EQ(ui.baloes, ui.historico);
  EXPECT_FALSE(ui.aguarde);
  ASSERT_FALSE(ui.progresso.empty());
  EXPECT_EQ(ui.progresso.back().posicao, 0);
  auto a = abre();
  auto l = Linhas(a, "SELECT ARQUIVO, NOMEARQSALVO FROM ATUALIZACAO");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(Texto(l[0][0]), "Kova8.exe");
  EXPECT_EQ(Texto(l[0][1]), "kova8");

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

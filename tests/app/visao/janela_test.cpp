/*
 * Checks the window's helper functions with fixed inputs: the title texts built from the version
 * and a file date, line breaks rewritten for each toolkit, the Portuguese button labels and the
 * answer given when a box closes without a button, and the scaling of 64-bit byte counts onto an
 * int progress bar. No window is created here.
 */
#include "app/visao/janela.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kova::app::visao {
namespace {

using platform::Botoes;
using platform::Resposta;

TEST(VisaoJanela, TituloAtivadoComDataEHoraDoArquivo) {
  // Day, month and time fields are zero-padded, so 7 March 9:05:04 becomes "07/03/2024 09:05:04";
  // the last field does not appear in the title.
  const platform::DataHora d{2024, 3, 7, 9, 5, 4, 0};
  EXPECT_EQ(TituloAtivado("8.0.26.1", d),
            "KOVA 8.0 - 8.0.26.1 [*.zip] - ATUALIZADOR - Atualizado dia 07/03/2024 09:05:04");
  EXPECT_EQ(TituloVersao("8.0.26.1"), "Versão: 8.0.26.1 [*.zip]");
}

TEST(VisaoJanela, QuebrasDeLinhaDoSistemaNaQuebraDeCadaToolkit) {
  const struct {
    const char* texto;
    const char* qt;
    const char* win32;
  } casos[] = {
      {"a\rb", "a\nb", "a\r\nb"},
      {"a\r\nb", "a\nb", "a\r\nb"},
      {"a\nb", "a\nb", "a\r\nb"},
      {"a\r\rb\r", "a\n\nb\n", "a\r\n\r\nb\r\n"},
      {"sem quebra", "sem quebra", "sem quebra"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(TextoDeCaixa(c.texto, "\n"), c.qt) << c.texto;
    EXPECT_EQ(TextoDeCaixa(c.texto, "\r\n"), c.win32) << c.texto;
  }
}

TEST(VisaoJanela, BotoesDasCaixasEmPortuguesEFechamentoSemBotao) {
  const struct {
    Botoes botoes;
    std::vector<Resposta> respostas;
    // The answer when the box is closed without pressing a button: Cancelar for every set except
    // Ok alone, even for Sim/Não, which has no Cancelar button.
    Resposta semBotao;
  } casos[] = {
      {Botoes::Ok, {Resposta::Ok}, Resposta::Ok},
      {Botoes::OkCancelar, {Resposta::Ok, Resposta::Cancelar}, Resposta::Cancelar},
      {Botoes::SimNao, {Resposta::Sim, Resposta::Nao}, Resposta::Cancelar},
      {Botoes::SimNaoCancelar, {Resposta::Sim, Resposta::Nao, Resposta::Cancelar}, Resposta::Cancelar},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(RespostasDe(c.botoes), c.respostas);
    EXPECT_EQ(RespostaSemBotao(c.botoes), c.semBotao);
  }
  // The '&' marks the access-key letter of the label; OK and Cancelar carry none.
  EXPECT_STREQ(TextoDoBotao(Resposta::Sim), "&Sim");
  EXPECT_STREQ(TextoDoBotao(Resposta::Nao), "&Não");
  EXPECT_STREQ(TextoDoBotao(Resposta::Ok), "OK");
  EXPECT_STREQ(TextoDoBotao(Resposta::Cancelar), "Cancelar");
}

// Byte counts past what an int holds are scaled down together: the bar still
// ends full and never runs past its end.
TEST(VisaoJanela, BarraDeBytesNaFaixaDeInt) {
  constexpr std::int64_t kInt = std::numeric_limits<int>::max();
  constexpr std::int64_t kGiB = std::int64_t{1} << 30;
  // A zero or negative maximum gives no bar at all, as an empty result.
  EXPECT_FALSE(EscalaBarra(5, 0));
  EXPECT_FALSE(EscalaBarra(5, -1));
  const struct {
    std::int64_t posicao, maximo;
  } casos[] = {{0, 100},
               {50, 100},
               {100, 100},
               {150, 100},
               {-3, 100},
               {kGiB, 4 * kGiB},
               {8 * kGiB, 8 * kGiB},
               {kInt, kInt},
               {kInt + 1, kInt + 1},
               {9 * kGiB, 8 * kGiB}};
  for (const auto& c : casos) {
    const auto f = EscalaBarra(c.posicao, c.maximo);
    ASSERT_TRUE(f) << c.maximo;
    EXPECT_GT(f->maximo, 0) << c.maximo;
    EXPECT_GE(f->posicao, 0) << c.posicao;
    EXPECT_LE(f->posicao, f->maximo) << c.posicao << "/" << c.maximo;
    // At or past the end, the scaled bar must be exactly full, even when scaling would round the
    // two values differently.
    if (c.posicao >= c.maximo) {
      EXPECT_EQ(f->posicao, f->maximo) << c.maximo;
    }
  }
  EXPECT_EQ(EscalaBarra(50, 100)->posicao, 50);
  const auto metade = EscalaBarra(2 * kGiB, 4 * kGiB);
  // 2 GiB of 4 GiB must show as half of the scaled maximum, within 2 units of rounding.
  EXPECT_NEAR(metade->posicao * 2.0, metade->maximo, 2.0);
}

}  // namespace
}  // namespace kova::app::visao

/*
 * Tests for TraduzErroIB, which maps a status code and the error's message to optional replacement
 * text. Checks include a few whole texts, which codes append the message at the end and which
 * leave it out, and that codes outside its table give no text.
 */
#include "errors/traduz_erro_ib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace kova::errors;

TEST(TraduzErroIB, TextosDaTabela) {
  EXPECT_EQ(TraduzErroIB(335544665, "X"), "Chave Primária já existente. Regitro não pode ser duplicado");
  EXPECT_EQ(TraduzErroIB(335544402, "X"), "Internal ERROR. X");
  EXPECT_EQ(TraduzErroIB(335544363, "X"), "Operação inválida. Transação inválida ou Nula. Reinicie o Computador ");
  EXPECT_EQ(TraduzErroIB(335544741, ""),
            "Base de Dados está fora do ar. Favor entrar\rem contato com o responsável pela rede na \rlocalidade "
            "selecionada ou tente mais tarde.");
  // This code's text spans three lines joined by \r and never includes the message.
  auto corrupcao = TraduzErroIB(335544404, "X");
  ASSERT_TRUE(corrupcao);
  EXPECT_EQ(std::count(corrupcao->begin(), corrupcao->end(), '\r'), 2);  // three lines
  EXPECT_EQ(corrupcao->find('X'), std::string::npos);

  // The rows that carry the error's own message, and only those.
  const std::vector<long> comMensagem = {335544324, 335544402, 335544415, 335544472,
                                         335544517, 335544706, 335544721, 335544722};
  // For these codes the result must not contain the marker anywhere.
  const std::vector<long> semMensagem = {335544321, 335544346, 335544363, 335544375, 335544404, 335544451,
                                         335544466, 335544531, 335544665, 335544676, 335544726, 335544741,
                                         335544751, 335544753, 335544754, 335544755, 335544756};
  for (long c : comMensagem) {
    auto t = TraduzErroIB(c, "<M>");
    ASSERT_TRUE(t) << c;
    EXPECT_EQ(t->substr(t->size() - 3), "<M>") << c;
  }
  for (long c : semMensagem) {
    auto t = TraduzErroIB(c, "<M>");
    ASSERT_TRUE(t) << c;
    EXPECT_EQ(t->find("<M>"), std::string::npos) << c;
  }
}

// Zero, a negative code and codes right next to listed ones (one above or below) all give no text.
TEST(TraduzErroIB, CodigosForaDaTabelaNaoDaoTexto) {
  for (long c : {0L, -1L, 335544322L, 335544403L, 335544757L, 335544320L})
    EXPECT_FALSE(TraduzErroIB(c, "mensagem")) << c;
}

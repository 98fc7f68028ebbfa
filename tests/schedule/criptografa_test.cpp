#include "schedule/criptografa.h"

#include <gtest/gtest.h>

#include "errors/erro.h"
#include "platform/codificacao.h"

using kova::schedule::TEvCriptografa;

namespace {

// Code points 0-255 as UTF-8 text.
std::string Latin1(const std::u16string& s) { return kova::platform::Utf16ParaUtf8(s); }

}  // namespace

TEST(TEvCriptografa, VetoresConhecidos) {
  // "AB" reversed is "BA"; position 1 uses key char 2 ('b' 0x62 + 1 = 0x63), position 2 key char 3 ('c' + 2 = 0x65).
  TEvCriptografa c("abcd");
  EXPECT_EQ(c.TextoParaCriptoHex("AB"), "2124");
  EXPECT_EQ(c.CriptoHexParaTexto("2124"), "AB");
  EXPECT_EQ(c.CriptoHexParaTexto("2124f"), "AB");  // lower case read, odd digit ignored
  EXPECT_EQ(c.TextoParaCriptoHex("€"), "CF");      // 16-bit characters: only the low byte is written
  TEvCriptografa ff(Latin1(u"\u00FF\u00FF\u00FF\u00FF"));
  EXPECT_EQ(ff.TextoParaCriptoHex("Z"), "5A");  // mask (0xFF + 1) and 0xFF = 0
  EXPECT_EQ(c.TextoParaCriptoHex(""), "");
  EXPECT_EQ(c.CriptoHexParaTexto(""), "");
  EXPECT_EQ(c.TextoParaCriptoHex("usuario").size(), 14u);
  EXPECT_NO_THROW(c.CriptoHexParaTexto("zz-não é hex"));  // unreadable, but no error
  EXPECT_THROW(TEvCriptografa(""), kova::errors::Erro);
}

TEST(TEvCriptografa, TodosOsCaracteresAte255VoltamIguais) {
  std::u16string todos;
  for (char16_t ch = 0; ch < 256; ++ch) todos += ch;
  for (const char* chave : {"#$%&", "*@!?", "k", "chave longa de teste"}) {
    TEvCriptografa c(chave);
    const std::string texto = Latin1(todos);
    const std::string hex = c.TextoParaCriptoHex(texto);
    EXPECT_EQ(hex.size(), 512u);
    EXPECT_EQ(c.CriptoHexParaTexto(hex), texto) << chave;
    TEvCriptografa leitor(chave);
    leitor.setCriptoHex(hex);
    EXPECT_EQ(leitor.Text(), texto);
    EXPECT_EQ(leitor.CriptoBin().size(), 256u);
  }
}

TEST(TEvCriptografa, PropriedadesConsistentes) {
  TEvCriptografa c("abcd");
  c.setText("AB");
  EXPECT_EQ(c.CriptoHex(), "2124");
  EXPECT_EQ(c.CriptoBin(), (std::u16string{0x21, 0x24}));

  c.setCriptoHex("2124f");  // kept exactly as set
  EXPECT_EQ(c.CriptoHex(), "2124f");
  EXPECT_EQ(c.Text(), "AB");

  c.setCriptoBin(std::u16string{0x21, 0x24});  // equal to the current value: nothing happens
  EXPECT_EQ(c.CriptoHex(), "2124f");
  c.setCriptoBin(std::u16string{0x25, 0x25});
  EXPECT_EQ(c.CriptoHex(), "2525");
  EXPECT_EQ(c.TextoParaCriptoHex(c.Text()), "2525");
  EXPECT_EQ(c.CriptoHex(), "2525");  // direct conversions leave the properties alone

  c.setKey("abcd");  // same key: nothing changes
  EXPECT_EQ(c.CriptoHex(), "2525");
  c.setKey("wxyz");
  EXPECT_EQ(c.Text(), "");
  EXPECT_TRUE(c.CriptoBin().empty());
  EXPECT_EQ(c.CriptoHex(), "");
  EXPECT_EQ(c.Key(), "wxyz");
}

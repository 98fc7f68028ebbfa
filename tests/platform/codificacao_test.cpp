/*
 * Checks conversion between Windows-1252, UTF-8 and UTF-16. It includes a round trip of every byte
 * value, and shows that malformed input degrades to kept bytes, "?" or U+FFFD instead of throwing.
 */
#include "platform/codificacao.h"

#include <gtest/gtest.h>

using namespace kova::platform;

TEST(Codificacao, AcentosEEuro) {
  EXPECT_EQ(Win1252ParaUtf8("Or\xE7"
                            "amento \x80"),
            "Orçamento €");
  EXPECT_EQ(Utf8ParaWin1252("Contabilidade Pública €"),
            "Contabilidade P\xFA"
            "blica \x80");
}

TEST(Codificacao, TodosOsBytesVoltamIguais) {
  std::string todos;
  // All 256 byte values, including those Windows-1252 leaves undefined, must come back unchanged
  // after UTF-8.
  for (int b = 0; b < 256; ++b) todos += static_cast<char>(b);
  auto utf8 = Win1252ParaUtf8(todos);
  EXPECT_TRUE(Utf8Valido(utf8));
  EXPECT_EQ(Utf8ParaWin1252(utf8), todos);
}

TEST(Codificacao, EntradaInvalidaNaoQuebra) {
  EXPECT_EQ(Utf8ParaWin1252("a\xC3"), "a\xC3");         // truncated sequence kept as a byte
  EXPECT_EQ(Utf8ParaWin1252("\xF0\x9F\x98\x80"), "?");  // no Windows-1252 form
  EXPECT_FALSE(Utf8Valido("\xED\xA0\x80"));             // surrogate
  EXPECT_EQ(ParaUtf8("P\xFA"
                     "blica"),
            "Pública");
  // Together with the call above, this shows ParaUtf8 leaves valid UTF-8 alone and converts other
  // input as Windows-1252.
  EXPECT_EQ(ParaUtf8("Pública"), "Pública");
}

TEST(Codificacao, Utf16) {
  EXPECT_EQ(Utf8ParaUtf16("Ação €😀"), u"Ação €😀");
  EXPECT_EQ(Utf16ParaUtf8(u"Ação €😀"), "Ação €😀");
  EXPECT_EQ(Utf8ParaUtf16("a\xE9"), u"a\u00E9");  // a stray byte keeps its value
  // An unpaired high surrogate and an unpaired low surrogate each become U+FFFD.
  EXPECT_EQ(Utf16ParaUtf8(std::u16string{u'a', 0xD800, u'b', 0xDC00}), "a\uFFFDb\uFFFD");
}

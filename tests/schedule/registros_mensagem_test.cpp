/*
 * Checks the fixed-layout message records: a short text is a length byte followed by up to N
 * characters in a slot of N bytes padded with zeros, and each record is a run of such slots at
 * fixed offsets. The tests pin the size of every record, the offset and bytes of each field, the
 * zeros everywhere else, round trips through the Le functions, and how over-long, short or empty
 * input is read. Enciphered fields are compared with the TextoParaCriptoHex output of one
 * TEvCriptografa, so only the layout is under test, not the cipher.
 */
#include "schedule/registros_mensagem.h"

#include <gtest/gtest.h>

#include <functional>

namespace kova::schedule {
namespace {

// A slot at offset 3 with N=10 spans 11 bytes, 3 to 13; bytes 2 and 14 keep the 0x55 fill, showing
// nothing is written outside the slot.
TEST(TextoCurto, LayoutWindows1252ComZerosDepoisDoTexto) {
  std::string r(40, '\x55');
  EscreveTextoCurto(r, 3, 10, "Ação");
  // The length byte counts characters in Windows-1252, one byte each: 4 for this text, not the 6
  // bytes it takes in UTF-8; the remaining 6 bytes of the slot are zero.
  EXPECT_EQ(r.substr(3, 11), std::string("\x04\x41\xe7\xe3o\0\0\0\0\0\0", 11));
  EXPECT_EQ(r[2], '\x55');
  EXPECT_EQ(r[14], '\x55');
  EXPECT_EQ(LeTextoCurto(r, 3, 10), "Ação");

  // An 18-character text is cut to the slot's 10 characters.
  EscreveTextoCurto(r, 3, 10, "texto longo demais");  // cut to N
  EXPECT_EQ(LeTextoCurto(r, 3, 10), "texto long");

  // Outside input: a length above N reads N bytes; a record that ends early reads what is there.
  std::string estranho =
      "\xff"
      "abcdefghijklmnop";
  // A length byte of 0xff (255) above N=10 is clamped to 10 characters.
  EXPECT_EQ(LeTextoCurto(estranho, 0, 10), "abcdefghij");
  // A length of 9 with only 3 bytes after it reads those 3.
  EXPECT_EQ(LeTextoCurto("\x09"
                         "abc",
                         0, 10),
            "abc");
  // An offset past the record's end reads as empty.
  EXPECT_EQ(LeTextoCurto("abc", 5, 10), "");
}

// Where each record puts its fields: the enciphered text must sit at the given offset.
TEST(Registros, TamanhosECamposNosOffsets) {
  const TEvCriptografa c("*@!?");
  const auto hex = [&](const std::string& t) { return c.TextoParaCriptoHex(t); };
  struct Caso {
    const char* nome;
    std::string registro;
    std::size_t tamanho;
    std::vector<std::tuple<std::size_t, std::size_t, std::string>> campos;  // offset, N, bytes
  };
  // Sizes follow from the slots: the query's slots at 1 (N 30), 32 (N 20) and 53 (N 60) end at
  // 113, giving 114; the authorization request is two 121-byte slots, 242; the module request
  // three 101-byte slots, 303.
  const std::vector<Caso> casos = {
      {"consulta",
       MontaConsultaServidor({"Atualizador", "8.0.26.1 [*.zip]"}),
       114,
       {{0, 0, ""}, {1, 30, "Atualizador"}, {32, 20, "8.0.26.1 [*.zip]"}, {53, 60, ""}}},
      {"pedido de autorização",
       MontaPedidoAutorizacao(c, {"1234", "TOKEN1234"}),
       242,
       {{0, 120, hex("1234")}, {121, 120, hex("TOKEN1234")}}},
      {"resposta de autorização",
       MontaRespostaAutorizacao(c, {"TOKEN1234", "", "T"}),
       2320,
       {{0, 120, ""},
        {605, 120, ""},
        {726, 120, hex("TOKEN1234")},
        {847, 120, ""},
        {968, 120, hex("T")},
        {1089, 120, ""}}},
      {"resposta recusada",
       MontaRespostaAutorizacao(c, {"NAO_ATIVADO", "F", ""}),
       2320,
       {{726, 120, hex("NAO_ATIVADO")}, {847, 120, hex("F")}, {968, 120, ""}}},
      {"pedido ao módulo",
       MontaPedidoModulo(c, {"5678", "TOKEN5678", "0"}),
       303,
       {{0, 100, hex("5678")}, {101, 100, hex("TOKEN5678")}, {202, 100, hex("0")}}},
      {"resposta do módulo",
       MontaRespostaModulo(c, {"TOKEN5678", "T", "T"}),
       1003,
       {{646, 100, hex("TOKEN5678")}, {747, 10, hex("T")}, {859, 30, hex("T")}, {0, 120, ""}}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(caso.registro.size(), caso.tamanho);
    for (const auto& [offset, n, bytes] : caso.campos) {
      // The length byte must equal the expected text's size and the text must follow it directly.
      EXPECT_EQ(static_cast<unsigned char>(caso.registro[offset]), bytes.size()) << offset;
      EXPECT_EQ(caso.registro.substr(offset + 1, bytes.size()), bytes) << offset;
    }
    // Zero after each text and in every byte no field uses.
    std::size_t naoZero = 0;
    for (char b : caso.registro) naoZero += b != 0;
    std::size_t esperado = 0;
    for (const auto& [offset, n, bytes] : caso.campos) esperado += bytes.size() + (bytes.empty() ? 0 : 1);
    EXPECT_EQ(naoZero, esperado);
  }
}

// Each Le function must return exactly the fields its Monta counterpart was given.
TEST(Registros, LidosDeVoltaIguais) {
  const TEvCriptografa c("*@!?");
  EXPECT_EQ(LeConsultaServidor(MontaConsultaServidor({"Atualizador", "8.21.14.418 [*.zip]"})),
            (ConsultaServidor{"Atualizador", "8.21.14.418 [*.zip]"}));
  EXPECT_EQ(LePedidoAutorizacao(c, MontaPedidoAutorizacao(c, {"1234", "X1234"})), (PedidoAutorizacao{"1234", "X1234"}));
  EXPECT_EQ(LeRespostaAutorizacao(c, MontaRespostaAutorizacao(c, {"X1", "F", "T"})),
            (RespostaAutorizacao{"X1", "F", "T"}));
  EXPECT_EQ(LePedidoModulo(c, MontaPedidoModulo(c, {"9", "X9", "0"})), (PedidoModulo{"9", "X9", "0"}));
  EXPECT_EQ(LeRespostaModulo(c, MontaRespostaModulo(c, {"X9", "T", "F"})), (RespostaModulo{"X9", "T", "F"}));
}

TEST(Registros, PedidoCurtoDemaisERecusadoERespostaCurtaLeVazio) {
  const TEvCriptografa c("*@!?");
  const std::string pedido = MontaPedidoAutorizacao(c, {"1234", "X1234"});
  // A request one byte short of 242, or empty, is rejected, while trailing extra bytes are
  // ignored.
  EXPECT_EQ(LePedidoAutorizacao(c, pedido.substr(0, 241)), std::nullopt);
  EXPECT_EQ(LePedidoAutorizacao(c, ""), std::nullopt);
  EXPECT_TRUE(LePedidoAutorizacao(c, pedido + "extra"));
  const std::string resposta = MontaRespostaModulo(c, {"X9", "T", "T"});
  // Cut at 747, the response keeps the token slot at 646 (which ends at 746) and loses the slot
  // whose length byte sits at 747, so the later fields read empty instead of failing.
  EXPECT_EQ(LeRespostaModulo(c, resposta.substr(0, 747)), (RespostaModulo{"X9", "", ""}));
}

}  // namespace
}  // namespace kova::schedule

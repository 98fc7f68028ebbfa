#include "transfer/formato.h"

#include <gtest/gtest.h>

namespace kova::transfer {
namespace {

TEST(Formato, NumerosNoFormatoBrasileiro) {
  struct Caso {
    double valor;
    int casas;
    bool milhares;
    const char* esperado;
  } casos[] = {
      {0, 2, true, "0,00"},
      {1234567.891, 2, true, "1.234.567,89"},
      {999.995, 2, true, "1.000,00"},
      {1234.5, 2, false, "1234,50"},
      {12.3456, 0, true, "12"},
      {100, 2, true, "100,00"},
      {-1500.25, 2, true, "-1.500,25"},
  };
  for (auto& c : casos) EXPECT_EQ(FormataNumero(c.valor, c.casas, c.milhares), c.esperado) << c.valor;
}

TEST(Formato, ArredondamentoBancario) {
  EXPECT_EQ(ArredondaBancario(0.5), 0);
  EXPECT_EQ(ArredondaBancario(1.5), 2);
  EXPECT_EQ(ArredondaBancario(2.5), 2);
  EXPECT_EQ(ArredondaBancario(2.51), 3);
}

TEST(Formato, ProgressoHttp) {
  struct Caso {
    std::int64_t recebidos, total;
    double segundos;
    const char* esperado;
  } casos[] = {
      // no time elapsed yet: no speed
      {512 * 1024, 1024 * 1024, 0, "Baixando Atualizações - 50,00% - 0,00K/s"},
      {1024 * 1024, 1024 * 1024, 2, "Baixando Atualizações - 100,00% - 512,00K/s"},
      {3000 * 1024, 9000 * 1024, 1, "Baixando Atualizações - 33,33% - 3.000,00K/s"},
      // a small file within a second, and a slow one: the real rate, not whole kilobytes
      {512 * 1024, 512 * 1024, 0.25, "Baixando Atualizações - 100,00% - 2.048,00K/s"},
      {300, 4000 * 1024, 2, "Baixando Atualizações - 0,00% - 0,15K/s"},
      // below half a kilobyte the percentage comes from the bytes
      {100, 400, 0, "Baixando Atualizações - 25,00% - 0,00K/s"},
      // unknown length: kilobytes so far
      {2048 * 1024, 0, 4, "Baixando Atualizações - 2.048 KB - 512,00K/s"},
  };
  for (auto& c : casos) EXPECT_EQ(TextoProgressoHttp(c.recebidos, c.total, c.segundos), c.esperado);
}

TEST(Formato, VelocidadeFtp) {
  // no speed yet: no remaining time
  EXPECT_EQ(TextoVelocidadeFtp(0, 1000, 0), "Download Velocidade : 0,00 KB/s; ");
  // 3725 s left: hours, minutes and seconds padded with blanks
  EXPECT_EQ(TextoVelocidadeFtp(1.0, 3725 * 1024, 0), "Download Velocidade : 1,00 KB/s; Tempo Restante  1: 2: 5");
  EXPECT_EQ(TextoVelocidadeFtp(1234.5, 1024 * 1024, 1024 * 1024),
            "Download Velocidade : 1234,50 KB/s; Tempo Restante  0: 0: 0");
}

}  // namespace
}  // namespace kova::transfer

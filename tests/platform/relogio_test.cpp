#include "platform/relogio.h"

#include <gtest/gtest.h>

using namespace kova::platform;

TEST(Relogio, SegundosLocaisEDataHoraLocalSaoInversas) {
  for (const DataHora d :
       {DataHora{2024, 1, 31, 17, 45, 12}, DataHora{2026, 12, 13, 0, 0, 0}, DataHora{2000, 2, 29, 23, 59, 59}}) {
    EXPECT_EQ(DataHoraLocal(SegundosLocais(d)), d);
  }
}

// The dates and times the lists show; parts wider than their field or
// negative come out as printf writes them.
TEST(Relogio, FormataDataEHora) {
  struct Caso {
    DataHora d;
    const char* data;
    const char* hora;
  };
  for (const auto& c :
       {Caso{{2024, 1, 31, 17, 5, 12}, "31/01/2024", "17:05"}, Caso{{}, "00/00/0000", "00:00"},
        Caso{{1899, 12, 30}, "30/12/1899", "00:00"}, Caso{{12345, 100, 7, 123, 9}, "07/100/12345", "123:09"},
        Caso{{-1, 1, -3, -2, 0}, "-3/01/-001", "-2:00"}}) {
    EXPECT_EQ(FormataData(c.d), c.data);
    EXPECT_EQ(FormataHora(c.d), c.hora);
    EXPECT_EQ(FormataDataHora(c.d), std::string(c.data) + " " + c.hora);
  }
}

#include "platform/relogio.h"

#include <gtest/gtest.h>

using namespace kova::platform;

TEST(Relogio, SegundosLocaisEDataHoraLocalSaoInversas) {
  for (const DataHora d :
       {DataHora{2024, 1, 31, 17, 45, 12}, DataHora{2026, 12, 13, 0, 0, 0}, DataHora{2000, 2, 29, 23, 59, 59}}) {
    EXPECT_EQ(DataHoraLocal(SegundosLocais(d)), d);
  }
}

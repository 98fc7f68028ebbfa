// A second start with real windows under Wine: the first updater's window is
// found by its class and asked to come forward; "ok" opens another.
#include <gtest/gtest.h>

#include "app/visao/instancia_unica.h"
#include "ipc_teste.h"
#include "schedule/mensagens_processos.h"

namespace kova::app {
namespace {

TEST(SegundoInicio, TrazAPrimeiraParaFrenteEOkAbreOutra) {
  testes::PastaTemp aux;
  const auto registro = aux / "primeira.txt";
  testes::ParMensagens primeira("kova-servidor-conexoes",
                                {"--classe", schedule::kClasseAtualizador, "--registro", registro.string()},
                                schedule::kClasseAtualizador);
  std::vector<std::string> mostradas;
  const auto mostra = [&](const platform::Mensagem& m) { mostradas.push_back(m.texto); };
  EXPECT_TRUE(OutraInstanciaAberta({}, mostra));
  EXPECT_EQ(mostradas, std::vector<std::string>{kJaAberto});
  EXPECT_EQ(testes::PastaTemp::le(registro), "frente\n");
  EXPECT_FALSE(OutraInstanciaAberta({"ok"}, mostra));
  EXPECT_EQ(mostradas.size(), 1u);
}

}  // namespace
}  // namespace kova::app

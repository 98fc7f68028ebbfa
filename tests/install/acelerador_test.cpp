// The accelerator's seven parameters come back as they were, whatever they hold.
#include <gtest/gtest.h>

#include "install/atualizador.h"
#include "platform/processo.h"

namespace kova::install {
namespace {

TEST(ParametrosAcelerador, SeteValoresVoltamIguais) {
  const std::vector<std::string> pastas = {"/srv/kova/_parcial/", "C:\\KOVA 8\\ESQUEMA\\", "C:\\KOVA\\", ""};
  for (const auto& pasta : pastas) {
    config::ConfiguracaoProxy proxy;
    proxy.usuario = "DOMINIO\\joao";
    proxy.senha = "se\"nha\\\" --extra \\";
    proxy.servidor = "proxy.local";
    const auto linha = "\"turbo_baixador.exe\" " + ParametrosAcelerador("http://h/a b.zip", pasta, "a.zip", proxy);
    EXPECT_EQ(platform::DivideLinhaComando(linha),
              (std::vector<std::string>{"turbo_baixador.exe", "http://h/a b.zip", pasta, "a.zip", proxy.usuario,
                                        proxy.senha, "proxy.local", ""}))
        << linha;
  }
}

}  // namespace
}  // namespace kova::install

#pragma once
// The suite's database of the configured year (KOVA<ano>.FDB), read by the
// dataset error handler for its two suite rules.
#include <functional>
#include <string>

#include "errors/dataset_erro.h"
#include "store/base_dados.h"

namespace kova::store {

class BancoSuiteFirebird : public errors::BancoSuite {
 public:
  // `caminho`: CaminhoPorTipo("B") + "KOVA" + Ano + ".FDB"; evaluated at each
  // read, so that a missing configuration fails the rule, not the program.
  BancoSuiteFirebird(std::function<std::string()> caminho, ConfigBanco banco)
      : caminho_(std::move(caminho)), banco_(std::move(banco)) {}

  std::pair<std::string, std::string> parametrosDesconto() override;
  errors::BloqueioBanco bloqueio() override;

 private:
  fb::Anexo conecta() const;

  std::function<std::string()> caminho_;
  ConfigBanco banco_;
};

}  // namespace kova::store

#pragma once
// The dataset error handler: turns the text of a database error into
// Portuguese message boxes (deadlock, keys, required values, missing columns,
// two rules of the suite's own databases) with a fallback for the rest.
#include <string>
#include <utility>

#include "platform/ui_port.h"

namespace kova::errors {

struct BloqueioBanco {
  std::string BLOQBANCO, BLOQNOME, BLOQMSG;
};

// The suite's database of the configured year, read by rules 1 and 8. Every
// failure (configuration, connection, query) is raised.
class BancoSuite {
 public:
  virtual ~BancoSuite() = default;
  // VALOR trimmed of CONTAS/RECEITA_DETALHE and CONTAS/CTA_PAG_DESCO.
  virtual std::pair<std::string, std::string> parametrosDesconto() = 0;
  virtual BloqueioBanco bloqueio() = 0;
};

// Shows one box per matching rule and returns true. Never raises; `banco` may
// be null (rules 1 and 8 then fall through to the fallback).
bool TrataErroDataset(const std::string& mensagem, platform::PortaUI& ui, BancoSuite* banco);

}  // namespace kova::errors

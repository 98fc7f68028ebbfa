#pragma once
// The one error hierarchy of the core. Every module translates library errors
// (std::, curl, libarchive, Firebird) into one of these before they leave it.
#include <stdexcept>
#include <string>
#include <utility>

namespace kova::errors {

// Everything else with a message of its own (file, transfer, IPC).
class Erro : public std::runtime_error {
 public:
  explicit Erro(const std::string& mensagem) : std::runtime_error(mensagem) {}
  // `detalhe`: a library's own text (often English), kept for the history only.
  Erro(const std::string& mensagem, std::string detalhe) : std::runtime_error(mensagem), detalhe_(std::move(detalhe)) {}
  const std::string& detalhe() const noexcept { return detalhe_; }

 private:
  std::string detalhe_;
};

// An error of the Firebird client, with its numeric status code.
class ErroFirebird : public Erro {
 public:
  ErroFirebird(long codigo, const std::string& mensagem) : Erro(mensagem), codigo_(codigo) {}
  long codigo() const noexcept { return codigo_; }

 private:
  long codigo_;
};

// An error of our database access layer (connection, client library loading).
class ErroBanco : public Erro {
 public:
  using Erro::Erro;
};

// An error of a query or of a row being written.
class ErroDataset : public Erro {
 public:
  using Erro::Erro;
};

// A text that should be a number or a date and is not.
class ErroConversao : public Erro {
 public:
  using Erro::Erro;
};

// A silent abort: leaves an operation without any message (the handler shows nothing).
class Abortado : public Erro {
 public:
  Abortado() : Erro("") {}
};

}  // namespace kova::errors

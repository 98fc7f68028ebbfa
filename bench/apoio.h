#pragma once
// What the benchmark programs share besides their measures: a UI that shows
// nothing, an error handler that ends the program, and their test data.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "errors/tratador.h"
#include "platform/ui_port.h"

namespace kova::bench {

// Swallows everything; pumping costs a virtual call, as with the window. The
// default button answers every message box.
class UISilenciosa : public platform::PortaUI {
 public:
  platform::Resposta caixaMensagem(const platform::Mensagem& m) override { return m.padrao; }
  void adicionaHistorico(const std::string&) override {}
  void mostraBalao(const std::string&) override {}
  void defineStatus(const std::string&) override {}
  void defineBaixando(const std::string&) override {}
  void mostraAguarde(bool) override {}
  void defineProgresso(platform::Barra, std::int64_t p, std::int64_t) override { ultimo = p; }
  void processMessages() override {}
  void cursorOcupado(bool) override {}
  std::int64_t ultimo = 0;
};

// An error ends the benchmark with 1, its text on the error output after `programa`.
class TratadorQueAborta : public errors::TratadorExcecao {
 public:
  explicit TratadorQueAborta(std::string programa) : programa_(std::move(programa)) {}
  void AppException(const std::exception& e) override;

 private:
  std::string programa_;
};

// `tamanho` bytes of mostly incompressible data with some text (one 64 KiB block
// in five), so that a zip of it stays near the data's size.
void EscreveDados(const std::filesystem::path& p, std::size_t tamanho, unsigned semente);

}  // namespace kova::bench

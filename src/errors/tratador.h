#pragma once
// Port of the application exception handler: errors that no operation catches
// (and the transfer windows' own errors) are handed to it.
#include <exception>
#include <string>
#include <utility>

namespace kova::errors {

class TratadorExcecao {
 public:
  virtual ~TratadorExcecao() = default;
  virtual void AppException(const std::exception& e) = 0;
};

// Inside a catch block: hands the error being handled to `t`; an object that is
// not a std::exception arrives as an Erro with a text of its own.
void TrataExcecaoAtual(TratadorExcecao& t) noexcept;

// Runs an event handler (a click, a timer tick, a message); whatever escapes it
// reaches `t`.
template <typename F>
void Protegido(TratadorExcecao& t, F&& f) noexcept {
  try {
    std::forward<F>(f)();
  } catch (...) {
    TrataExcecaoAtual(t);
  }
}

// Keeps the error's text for a caller that reports the failure itself.
class GuardaErro : public TratadorExcecao {
 public:
  std::string texto;
  std::string detalhe;  // Erro::detalhe(), for the history
  void AppException(const std::exception& e) override;
};

}  // namespace kova::errors

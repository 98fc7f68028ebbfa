#pragma once
// Port of the application exception handler: errors that no operation catches
// (and the transfer windows' own errors) are handed to it.
#include <exception>

namespace kova::errors {

class TratadorExcecao {
 public:
  virtual ~TratadorExcecao() = default;
  virtual void AppException(const std::exception& e) = 0;
};

}  // namespace kova::errors

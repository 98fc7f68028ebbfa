#pragma once
// The network account of the service: while a ContaDeRede lives, the calling
// thread reaches network shares as that account (Windows: a logon with new
// credentials for the network only, impersonated; local files keep the
// service's own account). On Linux shares are mounted by the system's
// administrator and nothing changes.
#include <string>

namespace kova::platform {

class ContaDeRede {
 public:
  // `usuario`: "DOMINIO\usuario" or "usuario". Raises errors::Erro with the
  // system's reason when the account cannot be used.
  ContaDeRede(const std::string& usuario, const std::string& senha);
  ~ContaDeRede();
  ContaDeRede(const ContaDeRede&) = delete;
  ContaDeRede& operator=(const ContaDeRede&) = delete;

 private:
  void* token_ = nullptr;
};

}  // namespace kova::platform

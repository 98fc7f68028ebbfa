#pragma once
// Environment port (getenv). Tests use a map instead of the process environment.
#include <map>
#include <optional>
#include <string>

namespace kova::platform {

class Ambiente {
 public:
  virtual ~Ambiente() = default;
  // Empty optional when the variable is not set.
  virtual std::optional<std::string> variavel(const std::string& nome) const = 0;
};

class AmbienteSistema : public Ambiente {
 public:
  std::optional<std::string> variavel(const std::string& nome) const override;
};

// The account name of the process's effective user; empty optional when the
// system has no name for it.
std::optional<std::string> UsuarioDoProcesso();

class AmbienteFixo : public Ambiente {
 public:
  explicit AmbienteFixo(std::map<std::string, std::string> v = {}) : v_(std::move(v)) {}
  std::optional<std::string> variavel(const std::string& nome) const override {
    auto it = v_.find(nome);
    if (it == v_.end()) return std::nullopt;
    return it->second;
  }
  void define(const std::string& nome, const std::string& valor) { v_[nome] = valor; }

 private:
  std::map<std::string, std::string> v_;
};

}  // namespace kova::platform

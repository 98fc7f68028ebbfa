#pragma once
// The service manager. systemd: a service is installed when its unit file is
// in the unit folder; it is reloaded, enabled, started and stopped through the
// manager's command. Both come from renovador.ini, so that hosts with another
// manager and the tests can point them elsewhere. Windows: the service control
// manager, the "unit" being the service program's command line and the unit
// file its key under the services key.
#include <filesystem>
#include <string>
#include <vector>

namespace kova::platform {

class GerenciadorServicos {
 public:
  // `complemento`: the unit comes with a package and is not ours to write; the
  // file written and removed is its drop-in "<servico>.service.d/kova-renovador.conf".
  GerenciadorServicos(std::string comando, std::filesystem::path pastaUnidades, bool complemento = false)
      : comando_(std::move(comando)), pastaUnidades_(std::move(pastaUnidades)), complemento_(complemento) {}

  const std::string& comando() const { return comando_; }
  std::filesystem::path ArquivoUnidade(const std::string& servico) const;
  bool Instalado(const std::string& servico) const;

  // Writes the unit file, reloads the manager and enables the service; on a
  // failure the unit file goes again. Raises errors::Erro with the folder or
  // the failed command in its text.
  void Instala(const std::string& servico, const std::string& textoUnidade) const;
  // Stops and disables the service, removes its unit file and reloads the manager.
  void Desinstala(const std::string& servico) const;
  // The description the manager shows (Windows: the service key's
  // "Description"; the unit carries its own elsewhere, so nothing happens).
  void DefineDescricao(const std::string& servico, const std::string& descricao) const;
  // Removes the unit file (a drop-in with its folder when empty) when it is still there.
  void ApagaUnidade(const std::string& servico) const;

 private:
  void Executa(const std::vector<std::string>& argumentos) const;

  std::string comando_;
  std::filesystem::path pastaUnidades_;
  bool complemento_ = false;
};

}  // namespace kova::platform

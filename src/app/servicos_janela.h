/*
 * Declares a ServicosReais subclass that keeps the parent widget for the progress dialogs and
 * overrides only the HTTP and FTP downloads. The other services come from the base class.
 */
#pragma once
// The runs' real services with each transfer shown in its progress window.
#include <QWidget>

#include "install/servicos_reais.h"

namespace kova::app {

class ServicosComJanelas : public install::ServicosReais {
 public:
  ServicosComJanelas(QWidget* dono, platform::PortaUI& ui, errors::TratadorExcecao& tratador,
                     const config::Renovador& renovador, install::OpcoesServicos opcoes = {})
      : ServicosReais(ui, tratador, renovador, std::move(opcoes)), dono_(dono) {}

  std::string BaixaHTTP(const std::string& url, const std::string& nome, const std::string& destino,
                        const config::ConfiguracaoProxy& proxy, install::ResumoTransferencia* resumo) override;
  std::string BaixaFTP(const std::string& pasta, const std::string& arquivo, const std::string& servidorFTP,
                       const std::string& servidorHTTP, const config::ConfiguracaoProxy& proxy, bool passivo) override;

 private:
  // Not owned; every transfer uses it as its dialog's parent, so it must outlive this object.
  QWidget* dono_;
};

}  // namespace kova::app

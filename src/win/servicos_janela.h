/*
 * Extends ServicosReais by overriding the HTTP and FTP downloads, so that each transfer appears in
 * a progress window over dono_. Every other service is the base class's.
 */
#pragma once
// The runs' real services with each transfer shown in its Win32 progress window.
#include "install/servicos_reais.h"
#include "platform/windows/sistema.h"

namespace kova::win {

class ServicosComJanelas : public install::ServicosReais {
 public:
  // The handle is kept only to own each transfer's window; opcoes is moved into the base.
  ServicosComJanelas(HWND dono, platform::PortaUI& ui, errors::TratadorExcecao& tratador,
                     const config::Renovador& renovador, install::OpcoesServicos opcoes = {})
      : ServicosReais(ui, tratador, renovador, std::move(opcoes)), dono_(dono) {}

  std::string BaixaHTTP(const std::string& url, const std::string& nome, const std::string& destino,
                        const config::ConfiguracaoProxy& proxy, install::ResumoTransferencia* resumo) override;
  std::string BaixaFTP(const std::string& pasta, const std::string& arquivo, const std::string& servidorFTP,
                       const std::string& servidorHTTP, const config::ConfiguracaoProxy& proxy, bool passivo) override;

 private:
  HWND dono_;
};

}  // namespace kova::win

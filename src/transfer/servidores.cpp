#include "transfer/servidores.h"

#include "platform/arquivos.h"

namespace kova::transfer {

ContaFtp ContaPorHost(const ServidoresDownload& s, const std::string& host) {
  if (!s.secundario.ftp.empty() && platform::IguaisSemCaixa(platform::Trim(host), platform::Trim(s.secundario.ftp)))
    return {"/contabilidade/", s.secundario.usuarioFtp, s.secundario.senhaFtp, s.secundario.portaFtp};
  return {"/Web/contabilidade/", s.primario.usuarioFtp, s.primario.senhaFtp, s.primario.portaFtp};
}

}  // namespace kova::transfer

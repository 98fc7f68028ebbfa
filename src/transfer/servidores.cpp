/*
 * Picks the FTP account for a host and turns the renovador.ini transfer settings into
 * OpcoesTransferencia.
 */
#include "transfer/servidores.h"

#include <algorithm>

#include "platform/arquivos.h"

namespace kova::transfer {

ContaFtp ContaPorHost(const ServidoresDownload& s, const std::string& host) {
  // The hosts are compared trimmed and without regard to case. An empty secondary host never
  // matches, so the primary account is the fallback.
  if (!s.secundario.ftp.empty() && platform::IguaisSemCaixa(platform::Trim(host), platform::Trim(s.secundario.ftp)))
    return {"/contabilidade/", s.secundario.usuarioFtp, s.secundario.senhaFtp, s.secundario.portaFtp};
  return {"/Web/contabilidade/", s.primario.usuarioFtp, s.primario.senhaFtp, s.primario.portaFtp};
}

OpcoesTransferencia OpcoesDe(const config::Renovador& r) {
  OpcoesTransferencia o;
  const int segundos = r.TRANSFERENCIA.TempoLimiteLeitura;
  // The cap keeps the milliseconds inside int; for example, 30 seconds gives 30000.
  if (segundos >= 1) o.tempoLimiteLeituraMs = std::min(segundos, 1'000'000) * 1000;
  o.taxaMinima = std::max(r.TRANSFERENCIA.TaxaMinima, 0);
  o.tempoTaxaMinima = std::max(r.TRANSFERENCIA.TempoTaxaMinima, 0);
  o.certificadosCA = platform::Trim(r.TRANSFERENCIA.CertificadosCA);
  return o;
}

}  // namespace kova::transfer

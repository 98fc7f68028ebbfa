/*
 * Fills an EstadoAtualizador from the program folder, renovador's servers and public key,
 * proxi.txt, downloadftp.ini and KOVA.INI. The order matters: LeDownloadFtp fills e.configuracao
 * before PastasDaEscolha reads it to pick the folders.
 */
#include "install/estado_atualizador.h"

#include "config/caminho_por_tipo.h"
#include "platform/ini_file.h"

namespace kova::install {

void CarregaEstado(EstadoAtualizador& e, const config::Local& local, const config::Renovador& renovador) {
  e.pastaPrograma = local.pastaPrograma;
  // Index 0 is the primary; servidorEscolhido takes it when configuracao.servidor is 0 and index 1
  // otherwise.
  e.servidores = {renovador.SERVIDOR1, renovador.SERVIDOR2};
  e.chavePublica = renovador.CHAVES.ChavePublica;
  e.proxy = config::LeProxi(e.pastaPrograma + "proxi.txt");
  // KOVA.INI is read once for every folder of this load.
  const platform::IniFile kova(config::ArquivoKovaIni(local));
  const config::ChavesKova chaves = config::LeChavesKova(kova, local.separador);
  auto caminhoPorTipo = [&](const std::string& tipo) { return config::CaminhoPorTipo(tipo, chaves, local.separador); };
  platform::IniFile ini(e.pastaPrograma + "downloadftp.ini");
  config::LeDownloadFtp(ini, e.configuracao, e.pastaPrograma, caminhoPorTipo("TD"));
  config::FontePastas fonte{e.pastaPrograma, caminhoPorTipo,
                            [&kova] { return kova.ReadString("COFIG", "CAMEXE", ""); }};
  const config::Pastas p = config::PastasDaEscolha(e.configuracao, fonte);
  e.pasta = p.pasta;
  e.CAMINHO_ESQUEMA = p.CAMINHO_ESQUEMA;
}

}  // namespace kova::install

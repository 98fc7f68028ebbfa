#include "app/visao/configuracao.h"

#include "platform/arquivos.h"
#include "platform/ini_file.h"
#include "schedule/confdb.h"

namespace kova::app::visao {

namespace {

std::filesystem::path ArquivoPrograma(const Dependencias& dep, const std::string& nome) {
  return std::filesystem::path(dep.pastaPrograma) / nome;
}

}  // namespace

void LeProxi(install::EstadoAtualizador& estado, const Dependencias& dep) {
  config::ConfiguracaoProxy p = config::LeProxi(ArquivoPrograma(dep, "proxi.txt"));
  for (auto* campo : {&p.servidor, &p.porta, &p.usuario, &p.senha}) *campo = platform::Trim(*campo);
  estado.proxy = p;
}

config::Pastas LeDownloadFtp(install::EstadoAtualizador& estado, const Dependencias& dep) {
  platform::IniFile ini(ArquivoPrograma(dep, "downloadftp.ini"));
  estado.configuracao = {};
  config::LeDownloadFtp(ini, estado.configuracao, dep.pastaPrograma, dep.caminhoPorTipo("TD"));
  return config::PastasDaEscolha(estado.configuracao, FontePastas(dep));
}

config::FontePastas FontePastas(const Dependencias& dep) {
  config::FontePastas f;
  f.pastaPrograma = dep.pastaPrograma;
  f.caminhoPorTipo = dep.caminhoPorTipo;
  f.camexe = [pastaConfiguracao = dep.pastaConfiguracao] {
    platform::IniFile kova(schedule::ArquivoKovaIni(pastaConfiguracao()));
    return kova.ReadString("COFIG", "CAMEXE", "");
  };
  return f;
}

void GravaConfiguracao(const install::EstadoAtualizador& estado, const Dependencias& dep) {
  platform::IniFile ini(ArquivoPrograma(dep, "downloadftp.ini"));
  config::GravaDownloadFtp(ini, estado.configuracao);
  config::GravaProxi(ArquivoPrograma(dep, "proxi.txt"), estado.proxy);
}

}  // namespace kova::app::visao

/*
 * Moves the main window's settings between the updater state and two files in the program folder,
 * proxi.txt and downloadftp.ini. It also works out the folders of an "Arquivos em:" choice and
 * reads the session's proxy. FontePastas serves both the reading and the choosing, so a stored
 * choice and a clicked one resolve folders the same way.
 */
#include "app/visao/configuracao.h"

#include "platform/arquivos.h"
#include "platform/ini_file.h"
#include "platform/proxy_sessao.h"
#include "schedule/confdb.h"

namespace kova::app::visao {

namespace {

std::filesystem::path ArquivoPrograma(const Dependencias& dep, const std::string& nome) {
  return std::filesystem::path(dep.pastaPrograma) / nome;
}

}  // namespace

void LeProxi(install::EstadoAtualizador& estado, const Dependencias& dep) {
  config::ConfiguracaoProxy p = config::LeProxi(ArquivoPrograma(dep, "proxi.txt"));
  // Trims the four fields in place through pointers to them.
  for (auto* campo : {&p.servidor, &p.porta, &p.usuario, &p.senha}) *campo = platform::Trim(*campo);
  estado.proxy = p;
}

config::Pastas LeDownloadFtp(install::EstadoAtualizador& estado, const Dependencias& dep) {
  platform::IniFile ini(ArquivoPrograma(dep, "downloadftp.ini"));
  // Cleared first so fields missing from the file get defaults, not the previous reading's values.
  estado.configuracao = {};
  config::LeDownloadFtp(ini, estado.configuracao, dep.pastaPrograma, dep.caminhoPorTipo("TD"));
  return config::PastasDaEscolha(estado.configuracao, FontePastas(dep));
}

config::FontePastas FontePastas(const Dependencias& dep) {
  config::FontePastas f;
  f.pastaPrograma = dep.pastaPrograma;
  f.caminhoPorTipo = dep.caminhoPorTipo;
  // Copies the function so the source stays valid after dep is gone; KOVA.INI is read each time
  // camexe is called, not here.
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

void EscolheArquivosEm(int indice, const Dependencias& dep, platform::PortaUI& ui, VistaPastas& vista) {
  // Any choice but "Outros" is resolved from a ConfiguracaoDownload carrying only the tipo.
  if (indice != static_cast<int>(config::ArquivosEm::Outros)) {
    config::ConfiguracaoDownload c;
    c.tipo = indice;
    vista.aplicaPastas(config::PastasDaEscolha(c, FontePastas(dep)));
    return;
  }
  ui.caixaMensagem(
      {"Selecione o Diretório onde estão os Executáveis do Sistema!", "Atualizador", platform::Icone::Nenhum});
  if (auto p = vista.escolhePasta(vista.pastasMostradas().pasta))
    vista.aplicaPastas({*p, vista.pastasMostradas().CAMINHO_ESQUEMA});
  ui.caixaMensagem({"Selecione o Diretório onde estão os arquivos do ESQUEMA (Definições de tabelas)!", "Atualizador",
                    platform::Icone::Nenhum});
  if (auto p = vista.escolhePasta(vista.pastasMostradas().CAMINHO_ESQUEMA))
    vista.aplicaPastas({vista.pastasMostradas().pasta, *p});
}

std::optional<ProxySistema> ProxyDoSistema(const Dependencias& dep) {
  const auto texto = platform::ProxyDaSessao(*dep.ambiente);
  if (!texto) return std::nullopt;
  // Split at the first ":"; "proxy:3128" gives "proxy" and "3128", while "h:80:x" gives port
  // "80:x".
  const auto doisPontos = texto->find(':');
  if (doisPontos == std::string::npos) return std::nullopt;
  return ProxySistema{texto->substr(0, doisPontos), texto->substr(doisPontos + 1, 1000)};
}

}  // namespace kova::app::visao

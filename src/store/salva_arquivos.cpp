#include "store/salva_arquivos.h"

#include "platform/arquivos.h"

namespace kova::store {

namespace {

// A beta build is stored under the name of the file it replaces.
std::string NomeSemBeta(const std::string& arquivo) {
  if (platform::Minusculas(arquivo).rfind("beta", 0) == 0) return platform::Trim(arquivo.substr(4));
  return arquivo;
}

// The store's connection is not held between runs (an embedded attachment
// would keep the server and every terminal out of the file).
struct Libera {
  install::PortaBanco& banco;
  ~Libera() { banco.desconecta(); }
};

// The wait panel while the store opens.
struct Aguarde {
  platform::PortaUI& ui;
  explicit Aguarde(platform::PortaUI& u) : ui(u) { ui.mostraAguarde(true); }
  ~Aguarde() { ui.mostraAguarde(false); }
};

// The wait panel, the progress label and the run's bar for the loop, put back however it ends.
struct ProgressoDoLaco {
  platform::PortaUI& ui;
  explicit ProgressoDoLaco(platform::PortaUI& u) : ui(u) { ui.mostraAguarde(true); }
  ~ProgressoDoLaco() {
    ui.mostraAguarde(false);
    ui.defineBaixando("");
    ui.defineProgresso(platform::Barra::Pro, 0, 0);
  }
};

}  // namespace

std::vector<install::FalhaArmazenamento> SalvaArquivosNoBanco(install::PortaBanco& banco,
                                                              const std::vector<catalog::RegistroCatalogo>& registros,
                                                              const std::string& pasta, platform::PortaUI& ui,
                                                              bool Agendado, const install::IgnoraRegistro& ignora) {
  Libera libera{banco};
  {
    Aguarde aguarde(ui);
    banco.conexaoTabEXE();
  }
  std::vector<install::FalhaArmazenamento> falhas;
  if (!banco.conexaoOK() || registros.empty()) return falhas;

  ProgressoDoLaco progresso(ui);
  const auto total = static_cast<std::int64_t>(registros.size());
  ui.defineProgresso(platform::Barra::Pro, 0, total);
  for (std::int64_t i = 0; i < total; ++i) {
    const catalog::RegistroCatalogo& r = registros[static_cast<std::size_t>(i)];
    const std::string nome = NomeSemBeta(r.ARQUIVO);
    const std::string rotulo = "Atualizando Dados " + std::to_string(i + 1) + " de " + std::to_string(total) + "  -  " +
                               platform::Minusculas(nome);
    ui.defineBaixando(rotulo);
    ui.defineProgresso(platform::Barra::Pro, i + 1, total);
    ui.processMessages();
    if (ignora && ignora(r)) continue;
    const bool gravou = banco.salvaNoBancoEXE(pasta + nome, nome, r);
    if (const std::string falha = banco.falhaGravacao(); !falha.empty())
      falhas.push_back({nome, falha});
    else if (gravou && Agendado)
      platform::SetMensagem_e_Balloon(ui, rotulo, true);
  }
  return falhas;
}

}  // namespace kova::store

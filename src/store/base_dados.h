#pragma once
// Tdm: the update-store data module. Locates TABEXE.FDB, makes sure of the
// suite's account on the server, creates the database with its schema when
// it cannot be opened, and stores the catalog files into ATUALIZACAO.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/registro_catalogo.h"
#include "config/pasta_configuracao.h"
#include "config/renovador.h"
#include "errors/dataset_erro.h"
#include "install/porta_banco.h"
#include "platform/ambiente.h"
#include "platform/ui_port.h"
#include "store/firebird.h"

namespace kova::store {

class TFDScripts;
struct ArquivoEscolhido;

// [BANCO] of renovador.ini: the suite's database account and the server's
// administrator. Never logged or shown.
using ConfigBanco = decltype(config::Renovador::BANCO);

// What the data module needs from the rest of the program.
struct ContextoTdm {
  std::function<std::string()> caminhoTB;  // CaminhoPorTipo("TB"), with its trailing separator
  std::string pastaPrograma;               // the updater's folder, with its trailing separator
  std::string segundoArgumento;            // the updater's second command-line argument
  const platform::Ambiente* ambiente = nullptr;
  platform::PortaUI* ui = nullptr;
  ConfigBanco banco;
  std::shared_ptr<errors::BancoSuite> bancoSuite;  // for the dataset error handler; may be empty
  int esperaBloqueio = 30;                         // seconds a row locked by another process is waited for
  // Called at the named steps of the store's creation ("banco-1" ... after
  // each statement, "banco-completo"); the end-to-end tests stop the process there.
  std::function<void(const std::string&)> aoPasso;
};

// The schema of TABEXE.FDB (domains, tables, keys) in the interactive-SQL dialect.
std::string ScriptEsquema();
// The creation script of TABEXE.FDB: the database, then its schema.
std::string ScriptCriacao(const std::string& clientLib, const std::string& banco, const std::string& usuario,
                          const std::string& senha);

// What the suite's account needs in a store that another account owns.
std::string ScriptDireitos(const std::string& usuario);
// Both tables with their columns and primary keys are there.
bool EsquemaCompleto(fb::Anexo& a);

// The context of the running program: TABEXE.FDB in CaminhoPorTipo("TB").
ContextoTdm ContextoDoSistema(const config::Local& local, const config::Renovador& r, platform::PortaUI& ui,
                              const std::string& segundoArgumento);

class Tdm : public install::PortaBanco {
 public:
  explicit Tdm(ContextoTdm c);

  void conexaoTabEXE() override;
  void desconecta() override;
  bool conexaoOK() const override { return FconexaoOK; }
  bool salvaNoBancoEXE(const std::string& caminhoArq, const std::string& arquivo,
                       const catalog::RegistroCatalogo& registro) override;
  std::string falhaGravacao() const override { return falha_; }

  bool Verifica_BDTabEXE();
  // conTabEXE connected: Before connect, attach, After connect.
  void conecta();
  fb::Conexao& conTabEXE() { return conTabEXE_; }
  std::string localBanco() const;  // CaminhoPorTipo("TB") + "TABEXE.FDB"

  int Erros = 0;

 private:
  void configuraScripts(TFDScripts& s, const std::string& usuario, const std::string& senha) const;
  void preparaComoAdministrador();
  std::optional<std::string> arquivoLocal() const;
  void criaPorInteiro(const std::string& arquivo);
  bool danificadoSemLinhas(const std::string& arquivo);
  void passo(const std::string& nome) const;
  void conTabEXEBeforeConnect();
  void conTabEXEAfterConnect();
  void limpaTabela(std::optional<fb::Transacao>& t);
  void gravaLinha(fb::Transacao& t, const ArquivoEscolhido& salvo, std::int64_t codigo, const std::string& arquivo,
                  const catalog::RegistroCatalogo& registro, const std::string& versaoStr, double versao);
  void aviso(const std::string& texto);

  ContextoTdm c_;
  fb::Conexao conTabEXE_;
  bool FconexaoOK = false;
  std::string falha_;  // why the last row was not stored
};

// DESCRICAO's width in ATUALIZACAO (V255), in characters.
inline constexpr std::size_t kLarguraDescricao = 255;
// The first `caracteres` characters of a UTF-8 text.
std::string CortaTexto(const std::string& texto, std::size_t caracteres);

}  // namespace kova::store

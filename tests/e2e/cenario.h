#pragma once
// An installation and a download server on 127.0.0.1 for the end-to-end runs:
// the real transfers, archives and files, the recording UI, a stand-in for Wine
// that records the Windows programs it is asked to run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "errors/tratador.h"
#include "fake_ui.h"
#include "install/atualizador.h"
#include "install/servicos_reais.h"
#include "ipc_teste.h"
#include "publicacao.h"
#include "temp_dir.h"
#include "transfer_servidores.h"

namespace kova::testes {

class TratadorRegistra : public errors::TratadorExcecao {
 public:
  std::vector<std::string> erros;
  void AppException(const std::exception& e) override { erros.push_back(e.what()); }
};

// VerificaServidor answers what the test says (when it says it); hooks run after
// each HTTP fetch and before a program is ended.
class ServicosTeste : public install::ServicosReais {
 public:
  using ServicosReais::ServicosReais;
  std::optional<int> usuarios;
  std::function<void(const std::string& url)> aposBaixar;
  std::function<void()> antesDeTerminar;
  int VerificaServidor() override { return usuarios ? *usuarios : ServicosReais::VerificaServidor(); }
  bool TerminateProcesso(const std::string& arquivo) override {
    if (antesDeTerminar) antesDeTerminar();
    return ServicosReais::TerminateProcesso(arquivo);
  }
  std::string BaixaHTTP(const std::string& url, const std::string& nome, const std::string& destino,
                        const config::ConfiguracaoProxy& proxy, install::ResumoTransferencia* resumo) override {
    std::string erro = ServicosReais::BaixaHTTP(url, nome, destino, proxy, resumo);
    if (aposBaixar) aposBaixar(url);
    return erro;
  }
};

class Cenario : public ::testing::Test {
 protected:
  void SetUp() override;

  // Publishes `modulos` plus the updater's own rows (renovador with the
  // running version, the two archive libraries).
  void Publica(std::vector<ModuloPublicado> modulos, const std::string& versaoRenovador = "");
  // A local copy in `pasta` with the bytes of that published version.
  void Local(const ModuloPublicado& m, int anoArquivo = 0);
  std::string Le(const std::string& nome) const;
  bool Existe(const std::string& nome) const;  // without regard to case
  std::string VersaoLocal(const std::string& nome);
  bool Marcado(const std::string& caption) const;
  // What the Wine stand-in ran, one line per program: name in lower case and arguments.
  std::vector<std::string> Executados() const;
  std::vector<std::string> EsperaExecutados(std::size_t n) const;
  // Services and updater again, after a change of `renovador` or `opcoes`.
  void RecriaServicos();
  // The primary server's FTP on 127.0.0.1:`porta` with that account, chosen ("DOWNLOADFTP").
  void UsaFtp(int porta, const std::string& usuario, const std::string& senha);

  PastaMensagensTemp mensagens;  // the server program's window, when a test starts one
  PastaTemp servidor, inst, aux;
  std::unique_ptr<ServidorHttpTeste> http;
  FakeUI ui;
  TratadorRegistra tratador;
  config::Renovador renovador;
  install::OpcoesServicos opcoes;
  std::unique_ptr<ServicosTeste> servicos;
  install::BancoDesligado banco;
  platform::RelogioFixo relogio{{2024, 2, 1, 8, 30}};
  install::EstadoAtualizador e;
  std::unique_ptr<install::Atualizador> at;
  std::filesystem::path publicada;
  OpcoesPublicacao publicacao;  // of the next Publica
};

}  // namespace kova::testes

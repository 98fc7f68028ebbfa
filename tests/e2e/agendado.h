#pragma once
// "renovador --agendado" as a process over a demo installation served by the
// real HTTP test server; the store on the embedded engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/processo.h"
#include "publicacao.h"
#include "temp_dir.h"

namespace kova::testes {

class Agendado : public ::testing::Test {
 protected:
  void SetUp() override;

  // The store on the embedded engine, whatever Firebird server runs on this machine.
  void escreveRenovador(const std::string& http);
  // One run with `http` as the first server's web base.
  platform::Resultado Executa(const std::string& http);
  // The same with the shell command `antes` run first in the same process (umask ...).
  platform::Resultado ExecutaApos(const std::string& antes, const std::string& http);
  // "renovador --servico" with the clock starting at `inicio` ("YYYY-MM-DD HH:MM"),
  // ended with SIGTERM once `pronto` holds.
  platform::Resultado ExecutaServico(const std::string& inicio, const std::function<bool()>& pronto);
  // Starts a run that the test hook stops at step `passo` (KOVA_TESTE_PAUSA)
  // and kills it there, with renovador.ini as it is.
  void MataNoPasso(const std::string& passo);
  std::vector<std::filesystem::path> Historicos() const;
  // Publishes `publicados` on the server.
  void Publica();

  PastaTemp servidor, inst;
  std::vector<ModuloPublicado> publicados;
};

}  // namespace kova::testes

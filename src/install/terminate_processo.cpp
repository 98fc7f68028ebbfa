#include "install/terminate_processo.h"

#include <filesystem>

#include "platform/arquivos.h"
#include "platform/processo.h"

namespace kova::install {

namespace {

std::string NomeDe(const std::string& caminho) {
  auto barra = caminho.find_last_of('/');
  return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

}  // namespace

bool TerminateProcesso(const std::string& sFile) {
  const bool caminhoInteiro = NomeDe(sFile) != sFile;
  const auto eu = platform::ProcessoAtual();
  bool terminou = false;
  for (const auto& p : platform::ListaProcessos()) {
    if (p.pid == eu) continue;
    const std::string alvo = caminhoInteiro ? p.programa : NomeDe(p.programa);
    if (platform::IguaisSemCaixa(alvo, sFile) && platform::MataProcesso(p.pid)) terminou = true;
  }
  return terminou;
}

}  // namespace kova::install

// AtualizaDLLs7Zip: the archive libraries kept next to the updater.
#include <filesystem>

#include "errors/erro.h"
#include "install/atualizador.h"
#include "install/copia_arq.h"
#include "install/formatos.h"
#include "platform/arquivos.h"

namespace kova::install {

void Atualizador::AtualizaDLLs7Zip() {
  AtualizaBiblioteca("7z.dll");
  AtualizaBiblioteca("7za.dll");
}

void Atualizador::AtualizaBiblioteca(const std::string& nome) {
  const std::string local = e_.pastaPrograma + nome;
  bool buscar = !platform::ProcuraSemCaixa(e_.pastaPrograma, nome);
  if (!buscar) {
    const std::string versao = s_.VersaoArquivo(platform::CaminhoSemCaixa(e_.pastaPrograma, nome).string());
    if (versao == "0") {
      buscar = true;
    } else {
      // Without a local catalog a library that carries a version is kept.
      const bool temCatalogo = platform::ProcuraSemCaixa(e_.CAMINHO_ESQUEMA, "versao.xml").has_value();
      buscar = NumeroVersao(versao) < (temCatalogo ? VersaoNoCatalogo(nome) : 0);
    }
  }
  if (!buscar) return;
  if (auto velho = platform::ProcuraSemCaixa(e_.pastaPrograma, nome)) {
    std::error_code ec;
    std::filesystem::remove(*velho, ec);
  }
  ExigeConexao();
  const std::string motivo = s_.BaixaHTTP(Url(nome), nome, local, e_.proxy, nullptr);
  ConfereRecebido(nome, e_.pastaPrograma, nome, false);
  if (s_.VersaoArquivo(local) == "0")
    throw errors::Erro(motivo.empty() ? kProblemaPlugin : kProblemaPlugin + std::string("\r\n") + motivo);
  if (platform::Maiusculas(platform::Trim(e_.pastaPrograma)) != platform::Maiusculas(platform::Trim(e_.pasta)) &&
      platform::ArquivoExiste(local)) {
    try {
      CopiaArq(local, e_.pasta + nome);
    } catch (const std::exception&) {
      // A failed copy is not an error of the run.
    }
  }
}

}  // namespace kova::install

/*
 * Decides where the suite's folder and renovador.ini are for the running program. When the
 * program's folder is the packaged programs' folder, renovador.ini is read at the packaged
 * location, and the suite folder comes from its [INSTALACAO] Pasta= key. Otherwise renovador.ini
 * is looked up beside the program, and the program's own folder is the suite folder. A --pasta
 * value stored through DefinePastaLinhaComando takes precedence in both layouts.
 */
#include "config/instalacao.h"

#include <system_error>

#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/ini_file.h"

namespace kova::config {

namespace fs = std::filesystem;

namespace {

std::string& PastaLinhaComando() {
  // The --pasta text, held until DisposicaoDoSistema reads it; empty means it was not given.
  static std::string pasta;
  return pasta;
}

bool MesmaPasta(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // With error_code, a missing path or any failure gives false, so an unreachable packaged folder
  // leads to the suite-folder layout.
  return fs::equivalent(a, b, ec);
}

// A folder's text ends with a separator ('\\' is one too on Windows).
std::string ComBarra(std::string pasta) {
  const char sistema = static_cast<char>(fs::path::preferred_separator);
  if (pasta.empty() || (pasta.back() != '/' && pasta.back() != sistema)) pasta += '/';
  return pasta;
}

// The suite's folder must be there: a typing error must not send a run, or
// the service's history and lock files, somewhere else.
std::string PastaExistente(const fs::path& pasta, const std::string& origem) {
  std::error_code ec;
  if (!fs::is_directory(pasta, ec))
    throw errors::Erro("A pasta da instalação (" + origem + ") não existe ou não é uma pasta: " + pasta.string());
  // lexically_normal drops "." and ".." components without touching the disk.
  return ComBarra(pasta.lexically_normal().string());
}

}  // namespace

LocaisPacote LocaisPacoteDoSistema() { return {KOVA_PASTA_PACOTE, KOVA_RENOVADOR_INI_SISTEMA}; }

Disposicao ResolveDisposicao(const std::string& pastaPrograma, const std::string& pastaLinhaComando,
                             const LocaisPacote& pacote) {
  Disposicao d;
  d.pacote = MesmaPasta(pastaPrograma, pacote.pastaProgramas);
  d.renovadorIni = d.pacote ? pacote.renovadorIni : platform::CaminhoSemCaixa(pastaPrograma, "renovador.ini");
  if (!pastaLinhaComando.empty()) {
    d.pastaInstalacao = PastaExistente(fs::absolute(pastaLinhaComando), "--pasta");
  } else if (d.pacote) {
    const std::string origem = "[INSTALACAO] Pasta= em " + pacote.renovadorIni.string();
    const std::string pasta = platform::Trim(platform::IniFile(pacote.renovadorIni).ReadString("INSTALACAO", "Pasta"));
    if (pasta.empty())
      throw errors::Erro("A pasta da instalação do KOVA não foi definida: informe-a em " + origem +
                         " ou com --pasta na linha de comando.");
    if (!fs::path(pasta).is_absolute())
      throw errors::Erro("A pasta da instalação (" + origem + ") deve ser um caminho absoluto: " + pasta);
    d.pastaInstalacao = PastaExistente(pasta, origem);
  } else {
    // The program's own folder is not checked for existence; it only gets its trailing separator.
    d.pastaInstalacao = ComBarra(pastaPrograma);
  }
  return d;
}

void DefinePastaLinhaComando(const std::string& pasta) { PastaLinhaComando() = pasta; }

Disposicao DisposicaoDoSistema() {
  return ResolveDisposicao(platform::PastaExecutavel(), PastaLinhaComando(), LocaisPacoteDoSistema());
}

}  // namespace kova::config

#include "cenario.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "pe/gera_pe.h"
#include "platform/arquivos.h"
#include "platform/relogio.h"
#include "versao.h"

namespace kova::testes {

namespace fs = std::filesystem;

namespace {

const char* const kWineTeste = R"(#!/bin/sh
# Stand-in for Wine: records the Windows program and its arguments; the
# accelerator fetches its file with curl.
prog=$(basename "$1" | tr 'A-Z' 'a-z')
shift
echo "$prog $*" >> "$(dirname "$0")/executados.txt"
case "$prog" in
  turbo_baixador.exe) curl -s -f -o "$2$3" "$1" ;;
  pacotes.exe) exit 3 ;;  # an installer that fails
esac
exit 0
)";

}  // namespace

void Cenario::SetUp() {
  http = std::make_unique<ServidorHttpTeste>(servidor.caminho());
  publicada = servidor / "web/contabilidade/kova8zip";
  aux.escreve("rotas", "");  // no default route: connectivity is the TCP test to the server
  const fs::path wine = aux.escreve("wine-teste", kWineTeste);
  // Owner read, write and execute (0700), enough for the updater to run the script as this user.
  fs::permissions(wine, fs::perms::owner_all);

  renovador.SERVIDOR1 = {"Servidor Local ", http->base() + "web/", "127.0.0.1", 21, "u", "s"};
  // Port 1 and an .invalid host make the second server unreachable.
  renovador.SERVIDOR2 = {"Outro", "http://127.0.0.1:1/", "outro.invalid", 21, "u", "s"};
  opcoes.comandoWine = wine.string();
  opcoes.conectividade.tabelaRotas = aux / "rotas";
  opcoes.conectividade.esperaMs = 2000;
  e.pastaPrograma = e.pasta = inst.comBarra();
  e.CAMINHO_ESQUEMA = inst.comBarra() + "ESQUEMA/";
  fs::create_directories(e.CAMINHO_ESQUEMA);
  e.configuracao.acelerador = false;
  RecriaServicos();
}

void Cenario::RecriaServicos() {
  // The server list is copied from `renovador` here, so an edit to it does nothing until this runs
  // again.
  e.servidores = {renovador.SERVIDOR1, renovador.SERVIDOR2};
  servicos = std::make_unique<ServicosTeste>(ui, tratador, renovador, opcoes);
  at = std::make_unique<install::Atualizador>(e, ui, *servicos, banco, relogio, kova::kVersaoProjeto);
}

void Cenario::UsaFtp(int porta, const std::string& usuario, const std::string& senha) {
  renovador.SERVIDOR1.FTP = "127.0.0.1";
  renovador.SERVIDOR1.FTPPorta = porta;
  renovador.SERVIDOR1.FTPUsuario = usuario;
  renovador.SERVIDOR1.FTPSenha = senha;
  RecriaServicos();
  // Set after RecriaServicos because that call does not touch e.proxy.
  e.proxy.ftp = true;
}

void Cenario::Publica(std::vector<ModuloPublicado> modulos, const std::string& versaoRenovador) {
  // An empty version means the running project version, so by default renovador is not an update.
  modulos.push_back({"renovador", versaoRenovador.empty() ? kova::kVersaoProjeto : versaoRenovador});
  for (const char* dll : {"7z.dll", "7za.dll"}) {
    ModuloPublicado m{dll, "9.20.0.0"};
    modulos.push_back(m);
    // Existe ignores case, so an already present local library is kept as it is.
    if (!Existe(dll)) Local(m);
  }
  testes::Publica(publicada, modulos, publicacao);
}

void Cenario::Local(const ModuloPublicado& m, int anoArquivo) {
  const fs::path p = inst.escreve(m.nome, BytesDoModulo(m));
  // Zero keeps the write time of the fresh file; 2020 instead sets it to January 1, 2020, local
  // time.
  if (anoArquivo == 0) return;
  const auto sys = std::chrono::system_clock::from_time_t(platform::SegundosLocais({anoArquivo, 1, 1}));
  fs::last_write_time(p, std::chrono::file_clock::from_sys(sys));
}

std::string Cenario::Le(const std::string& nome) const { return PastaTemp::le(inst / nome); }
bool Cenario::Existe(const std::string& nome) const {
  return platform::ProcuraSemCaixa(inst.caminho(), nome).has_value();
}
std::string Cenario::VersaoLocal(const std::string& nome) { return servicos->VersaoArquivo((inst / nome).string()); }

bool Cenario::Marcado(const std::string& caption) const {
  for (const auto& l : e.lista.Linhas())
    if (l.caption == caption) return l.marcado;
  // An unknown caption fails the test but still returns false so the caller can go on.
  ADD_FAILURE() << caption << " fora da lista";
  return false;
}

std::vector<std::string> Cenario::Executados() const {
  std::vector<std::string> r;
  std::ifstream f(aux / "executados.txt");
  for (std::string l; std::getline(f, l);) r.push_back(l);
  return r;
}

std::vector<std::string> Cenario::EsperaExecutados(std::size_t n) const {
  // A program started without waiting records itself a moment later.
  for (int i = 0; i < 200 && Executados().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return Executados();
}

}  // namespace kova::testes

// Loading and filtering a 100,000-row catalog, against parsing the same file
// with pugixml alone (goal: at most 1.3 times the parse's processor time).
//
// Each measure runs in a process of its own, as the updater loads its catalog:
// most of either cost is memory touched for the first time, and how much of it
// a process already holds depends on what freed memory before (the allocator
// keeps or returns it by thresholds it moves as it goes), so measures taken one
// after the other in one process would mostly compare allocator states.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "catalog/pacote_dados.h"
#include "catalog/tabela_catalogo.h"
#include "medidas.h"
#include "temp_dir.h"

namespace {

using namespace kova;

std::vector<catalog::RegistroCatalogo> Linhas(int n) {
  static const char* kNomes[] = {"Contabilidade Pública", "Orçamento", "Folha de Pagamento", "Tributos", "Ajuda"};
  static const char* kEstados[] = {"XX", "SP", "MG", "RS", "XX"};
  std::vector<catalog::RegistroCatalogo> v;
  v.reserve(n);
  for (int i = 0; i < n; ++i) {
    catalog::RegistroCatalogo r;
    r.ARQUIVO = (i % 7 == 0 ? "beta" : "") + std::string("modulo") + std::to_string(i) + ".exe";
    r.DESCRICAO = std::string(kNomes[i % 5]) + " " + std::to_string((i * 7919) % n);
    r.VERSAO = 82114418 + i;
    r.VERSAOSTR = "8.21.14." + std::to_string(418 + i);
    r.DATA = {2024, 1 + i % 12, 1 + i % 28};
    r.HORA = {0, 0, 0, i % 24, i % 60, i % 60};
    r.TAMANHO = 1234.5 + i;
    r.ESTADO = kEstados[i % 5];
    r.USUARIO = "publicador";
    r.DATAHORAUPLOAD = {2024, 2, 1, 8, 5, 7, 123};
    v.push_back(std::move(r));
  }
  return v;
}

// Runs `f` once in a child process; its CPU time (user + system, so other load
// on the machine does not skew the ratio) in milliseconds.
double MsEmProcessoNovo(const std::function<void()>& f) {
  int canal[2];
  if (pipe(canal) != 0) std::abort();
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    close(canal[0]);
    const std::clock_t ini = std::clock();
    f();
    const double ms = 1000.0 * static_cast<double>(std::clock() - ini) / CLOCKS_PER_SEC;
    _exit(write(canal[1], &ms, sizeof ms) == sizeof ms ? 0 : 1);
  }
  close(canal[1]);
  double ms = -1;
  const bool lido = read(canal[0], &ms, sizeof ms) == sizeof ms;
  close(canal[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!lido || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const auto opcoes = bench::LeOpcoes(argc, argv);
  const std::string carga = bench::Carga();
  const int linhas = opcoes.rapido ? 2000 : 100000;
  testes::PastaTemp pasta;
  MsEmProcessoNovo([&] { catalog::EscrevePacote(pasta / "versao.xml", Linhas(linhas)); });
  const auto arquivo = pasta / "versao.xml";
  const auto filtro = catalog::FiltroVerificacao("SP", false);
  std::size_t visiveis = 0;

  auto pugi = [&] {
    pugi::xml_document doc;
    if (!doc.load_file(arquivo.c_str())) std::abort();
  };
  auto nosso = [&] {
    catalog::TabelaCatalogo t;
    t.Carrega(pasta.caminho(), filtro);
    visiveis = t.Quantidade();
  };
  MsEmProcessoNovo(nosso);  // warms the page cache for both
  bench::Serie vp, vn;
  for (int i = 0; i < opcoes.amostras; ++i) {  // interleaved: a busy spell weighs on both
    vp.Anota(MsEmProcessoNovo(pugi));
    vn.Anota(MsEmProcessoNovo(nosso));
  }
  nosso();  // counts the visible rows
  std::printf("catalogo_bench: %zu bytes, %d linhas, %zu visiveis pelo filtro do check (SP, sem beta), %d amostras\n",
              static_cast<std::size_t>(std::filesystem::file_size(arquivo)), linhas, visiveis, opcoes.amostras);
  bench::ImprimeSerie("pugixml so o parse", vp, "ms de CPU");
  bench::ImprimeSerie("carga+ordem+filtro", vn, "ms de CPU");
  bench::ImprimeSerie("razao nosso/pugixml (meta: <= 1.3)", bench::Razoes(vn, vp), "");
  bench::ImprimeMaquina(carga);
  return visiveis > 0 ? 0 : 1;
}

// The update check over a 100,000-row catalog with every local file present
// (PE files with version resources), against a plain loop that stats each file
// and reads its version resource, in the same run. Goal: at most 1.2 times the
// loop's time, and a peak memory under 100 MiB while the check runs (the
// setup's peak is printed apart). KOVA_BENCH_LINHAS
// changes the number of rows (100,000; 500 in the quick mode).
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/renovador.h"
#include "errors/tratador.h"
#include "install/atualizador.h"
#include "install/servicos_reais.h"
#include "medidas.h"
#include "platform/ui_port.h"
#include "platform/versao_pe.h"
#include "publicacao.h"
#include "temp_dir.h"
#include "transfer_servidores.h"
#include "versao.h"

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

class SemTratador : public kova::errors::TratadorExcecao {
 public:
  void AppException(const std::exception& e) override { std::fprintf(stderr, "%s\n", e.what()); }
};

// Holds what a window shows: the history lines and the last status, bar and
// message (a recording fake would keep every status line and bar step of
// every sample, memory the check itself never takes).
class UIComoJanela : public kova::platform::PortaUI {
 public:
  kova::platform::Resposta caixaMensagem(const kova::platform::Mensagem& m) override {
    mensagem = m.texto;
    return m.padrao;
  }
  void adicionaHistorico(const std::string& linha) override { historico.push_back(linha); }
  void mostraBalao(const std::string&) override {}
  void defineStatus(const std::string& texto) override { status = texto; }
  void defineBaixando(const std::string&) override {}
  void mostraAguarde(bool) override {}
  void defineProgresso(kova::platform::Barra, std::int64_t p, std::int64_t m) override {
    posicao = p;
    maximo = m;
  }
  void processMessages() override {}
  void cursorOcupado(bool) override {}

  std::vector<std::string> historico;
  std::string status, mensagem;
  std::int64_t posicao = 0, maximo = 0;
};

double Segundos(Relogio::time_point desde) { return std::chrono::duration<double>(Relogio::now() - desde).count(); }

// The peer: what any check must do for each listed file at the least.
double LacoSimples(const std::vector<std::string>& arquivos) {
  const auto t = Relogio::now();
  std::size_t comVersao = 0;
  for (const auto& a : arquivos) {
    std::error_code ec;
    if (!fs::is_regular_file(a, ec)) continue;
    if (kova::platform::LeVersaoPE(fs::path(a))) ++comVersao;
  }
  if (comVersao != arquivos.size()) std::fprintf(stderr, "laço: %zu sem versão\n", arquivos.size() - comVersao);
  return Segundos(t);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kova;
  const auto opcoes = bench::LeOpcoes(argc, argv);
  const std::string carga = bench::Carga();
  if (!std::getenv("KOVA_SOURCE_DIR")) setenv("KOVA_SOURCE_DIR", KOVA_SOURCE_DIR_PADRAO, 0);
  const char* n = std::getenv("KOVA_BENCH_LINHAS");
  const int linhas = n ? std::atoi(n) : opcoes.rapido ? 500 : 100000;
  testes::PastaTemp servidor, inst;
  std::vector<testes::ModuloPublicado> mods;
  std::vector<std::string> locais;
  for (int i = 0; i < linhas; ++i) {
    char nome[32];
    std::snprintf(nome, sizeof nome, "modulo%05d.exe", i);
    // Each part of a file version is 16 bits.
    testes::ModuloPublicado m{nome, "8.21." + std::to_string(i / 1000) + "." + std::to_string(i % 1000)};
    inst.escreve(nome, testes::BytesDoModulo(m));
    locais.push_back((inst / nome).string());
    mods.push_back(m);
  }
  mods.push_back({"renovador", kVersaoProjeto});
  for (const char* dll : {"7z.dll", "7za.dll"}) {
    mods.push_back({dll, "9.20.0.0"});
    inst.escreve(dll, testes::BytesDoModulo(mods.back()));
  }
  testes::Publica(servidor / "web/contabilidade/kova8zip", mods);
  // What the setup held goes back to the system: the peak below is the check's.
  mods = std::vector<testes::ModuloPublicado>();  // "= {}" would keep the capacity
  ::malloc_trim(0);
  testes::ServidorHttpTeste http(servidor.caminho());

  UIComoJanela ui;
  SemTratador tratador;
  config::Renovador r;
  r.SERVIDOR1.HTTP = http.base() + "web/";
  const install::OpcoesServicos opcoesServicos;
  install::ServicosReais servicos(ui, tratador, r, opcoesServicos);
  install::BancoDesligado banco;
  platform::RelogioSistema relogio;
  install::EstadoAtualizador e;
  e.servidores = {r.SERVIDOR1, r.SERVIDOR2};
  e.pastaPrograma = e.pasta = inst.comBarra();
  e.CAMINHO_ESQUEMA = inst.comBarra() + "ESQUEMA/";
  fs::create_directories(e.CAMINHO_ESQUEMA);
  e.configuracao.acelerador = false;
  install::Atualizador at(e, ui, servicos, banco, relogio, kVersaoProjeto);

  // Warm the page cache for both, then alternate them.
  LacoSimples(locais);
  bench::Serie check, laco, cpuCheck, cpuLaco;
  const double antes = bench::ResidenteMiB();
  const double picoPreparacao = bench::PicoMiB();  // before the resets below
  double pico = 0;
  for (int i = 0; i < opcoes.amostras; ++i) {
    bench::ZeraPico();
    const auto t = Relogio::now();
    const double cpu = bench::Processador();
    const bool ok = at.VerificaAtualizacoes(true);
    cpuCheck.Anota(bench::Processador() - cpu);
    check.Anota(Segundos(t));
    pico = std::max(pico, bench::PicoMiB());
    if (!ok || ui.historico.size() < 2 || ui.historico[ui.historico.size() - 2] != install::kNenhumaAtualizacao) {
      std::fprintf(stderr, "verificação inesperada: %s\n", ui.historico.empty() ? "" : ui.historico.back().c_str());
      return 1;
    }
    ui.historico.clear();
    const double cpu2 = bench::Processador();
    laco.Anota(LacoSimples(locais));
    cpuLaco.Anota(bench::Processador() - cpu2);
  }
  std::printf("verifica_bench: %d linhas, %d amostras\n", linhas, opcoes.amostras);
  bench::ImprimeSerie("verificação", check, "s");
  bench::ImprimeSerie("laço stat+versão", laco, "s");
  bench::ImprimeSerie("razão verificação/laço (meta <= 1.2)", bench::Razoes(check, laco), "");
  bench::ImprimeSerie("processador (usuário + sistema), verificação", cpuCheck, "s");
  bench::ImprimeSerie("processador, laço", cpuLaco, "s");
  bench::ImprimeSerie("razão de processador verificação/laço", bench::Razoes(cpuCheck, cpuLaco), "");
  std::printf(
      "  pico de memória durante as verificações: %.0f MiB (meta < 100 MiB), residente antes da primeira %.0f MiB: "
      "%.0f MiB da verificação\n",
      pico, antes, pico - antes);
  std::printf("  pico de memória da preparação (arquivos e publicação): %.0f MiB\n", picoPreparacao);
  bench::ImprimeMaquina(carga);
  return 0;
}

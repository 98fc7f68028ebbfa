// Fetches one large file from a loopback HTTP server with our client (the HTTP
// window's logic, headless), plain and checking the published SHA-256 while it
// streams, and with the curl command line, in the same run (each sample in
// another order); reports each side, the throughput ratios (goal: at least 1.0
// of curl's with the check on), our peak resident memory, the processor time per
// GiB and the machine. KOVA_BENCH_MB changes the size (1024 MiB; 8 in the quick mode).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "apoio.h"
#include "integrity/resumo.h"
#include "medidas.h"
#include "platform/processo.h"
#include "temp_dir.h"
#include "transfer/frm_download.h"
#include "transfer_servidores.h"

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

double Segundos(Relogio::time_point ini) { return std::chrono::duration<double>(Relogio::now() - ini).count(); }

// With `resumo` the transfer hashes while it streams and the result is compared.
double NossoCliente(const std::string& url, const fs::path& destino, const std::string& resumo = "") {
  kova::bench::UISilenciosa ui;
  kova::bench::TratadorQueAborta tratador("download_bench");
  kova::transfer::JanelaDownload janela;
  kova::transfer::TFrmDownload frm(janela, ui, tratador);
  frm.tLinkArquivo = url;
  frm.tLocalArquivo = destino.string();
  frm.tNomeArquivo = destino.filename().string();
  frm.tResumo = resumo;
  auto ini = Relogio::now();
  frm.FormActivate();
  const double s = Segundos(ini);
  if (frm.resumoRecebido() != resumo) {
    std::fprintf(stderr, "download_bench: resumo diferente do publicado\n");
    std::exit(1);
  }
  return s;
}

double CurlLinhaDeComando(const std::string& url, const fs::path& destino) {
  auto ini = Relogio::now();
  auto r = kova::platform::ExecutaCapturando({"curl", "-sS", "-o", destino.string(), url});
  double s = Segundos(ini);
  if (!r.iniciado || r.termino.codigo != 0) {
    std::fprintf(stderr, "download_bench: curl falhou: %s\n", r.saida.c_str());
    std::exit(1);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const auto opcoes = kova::bench::LeOpcoes(argc, argv);
  if (!std::getenv("KOVA_SOURCE_DIR")) setenv("KOVA_SOURCE_DIR", KOVA_SOURCE_DIR_PADRAO, 0);
  const char* mb = std::getenv("KOVA_BENCH_MB");
  const std::uintmax_t tamanho = std::uintmax_t(mb ? std::atoi(mb) : opcoes.rapido ? 8 : 1024) * 1024 * 1024;
  const std::string cargaInicial = kova::bench::Carga();

  kova::testes::PastaTemp raiz, destino;
  { std::ofstream(raiz / "grande.zip"); }
  fs::resize_file(raiz / "grande.zip", tamanho);
  kova::testes::ServidorHttpTeste servidor(raiz.caminho());
  const std::string url = servidor.base() + "grande.zip";
  const std::string resumo = kova::integrity::Sha256Arquivo(raiz / "grande.zip");

  const double gib = static_cast<double>(tamanho) / (1024.0 * 1024.0 * 1024.0);
  const double mib = gib * 1024.0;
  kova::bench::Serie vazao[3], cpu[3];  // ours, ours checking the hash, curl
  const fs::path arquivo = destino / "baixado.zip";
  for (int i = 0; i < opcoes.amostras; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int v = (i + j) % 3;
      const int quem = v == 2 ? RUSAGE_CHILDREN : RUSAGE_SELF;
      const double antes = kova::bench::Processador(quem);
      const double s = v == 2 ? CurlLinhaDeComando(url, arquivo) : NossoCliente(url, arquivo, v == 1 ? resumo : "");
      vazao[v].Anota(mib / s);
      cpu[v].Anota((kova::bench::Processador(quem) - antes) / gib);
      if (fs::file_size(arquivo) != tamanho) return 1;
      fs::remove(arquivo);
    }
  }
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  const double picoMiB = static_cast<double>(uso.ru_maxrss) / 1024.0;
  std::printf("download_bench: %.0f MiB, %d amostras\n", mib, opcoes.amostras);
  kova::bench::ImprimeSerie("nosso cliente", vazao[0], "MiB/s");
  kova::bench::ImprimeSerie("nosso cliente conferindo o SHA-256", vazao[1], "MiB/s");
  kova::bench::ImprimeSerie("curl (linha de comando)", vazao[2], "MiB/s");
  kova::bench::ImprimeSerie("razão de vazão nosso/curl", kova::bench::Razoes(vazao[0], vazao[2]), "");
  kova::bench::ImprimeSerie("razão de vazão conferindo/curl (meta >= 1.0)", kova::bench::Razoes(vazao[1], vazao[2]),
                            "");
  kova::bench::ImprimeSerie("processador por GiB (usuário + sistema), nosso", cpu[0], "s");
  kova::bench::ImprimeSerie("processador por GiB, conferindo", cpu[1], "s");
  kova::bench::ImprimeSerie("processador por GiB, curl", cpu[2], "s");
  std::printf("  pico de memória residente: %.1f MiB (meta < 64 MiB)\n", picoMiB);
  kova::bench::ImprimeMaquina(cargaInicial);
  return 0;
}

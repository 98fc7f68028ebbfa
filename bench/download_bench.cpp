// Fetches one large file from a loopback HTTP server with our client (the HTTP
// window's logic, headless), plain and checking the published SHA-256 while it
// streams, and with the curl command line, in the same run (each round in
// another order); reports the best throughput ratios, our peak resident memory
// and the machine's load. KOVA_BENCH_MB and KOVA_BENCH_RODADAS change the size
// and the number of rounds.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "errors/tratador.h"
#include "integrity/resumo.h"
#include "platform/processo.h"
#include "temp_dir.h"
#include "transfer/frm_download.h"
#include "transfer_servidores.h"

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

class UISemTela : public kova::platform::PortaUI {
 public:
  kova::platform::Resposta caixaMensagem(const kova::platform::Mensagem& m) override { return m.padrao; }
  void adicionaHistorico(const std::string&) override {}
  void mostraBalao(const std::string&) override {}
  void defineStatus(const std::string&) override {}
  void defineBaixando(const std::string&) override {}
  void mostraAguarde(bool) override {}
  void defineProgresso(kova::platform::Barra, std::int64_t, std::int64_t) override {}
  void processMessages() override {}
  void cursorOcupado(bool) override {}
};

class TratadorQueAborta : public kova::errors::TratadorExcecao {
 public:
  void AppException(const std::exception& e) override {
    std::fprintf(stderr, "download_bench: %s\n", e.what());
    std::exit(1);
  }
};

double Segundos(Relogio::time_point ini) { return std::chrono::duration<double>(Relogio::now() - ini).count(); }

// Processor seconds (user + system) used so far by this process or by its waited-for children.
double Processador(int quem) {
  rusage u{};
  getrusage(quem, &u);
  const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

// Best wall time and best processor time of one variant.
struct Melhor {
  double segundos = 1e9, cpu = 1e9;
  void Anota(double s, double c) {
    segundos = std::min(segundos, s);
    cpu = std::min(cpu, c);
  }
};

// With `resumo` the transfer hashes while it streams and the result is compared.
double NossoCliente(const std::string& url, const fs::path& destino, const std::string& resumo = "") {
  UISemTela ui;
  TratadorQueAborta tratador;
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

std::string Carga() {
  std::array<double, 3> c{};
  if (getloadavg(c.data(), 3) != 3) return "?";
  char t[64];
  std::snprintf(t, sizeof t, "%.2f %.2f %.2f", c[0], c[1], c[2]);
  return t;
}

}  // namespace

int main() {
  if (!std::getenv("KOVA_SOURCE_DIR")) setenv("KOVA_SOURCE_DIR", KOVA_SOURCE_DIR_PADRAO, 0);
  const char* mb = std::getenv("KOVA_BENCH_MB");
  const std::uintmax_t tamanho = std::uintmax_t(mb ? std::atoi(mb) : 1024) * 1024 * 1024;
  const char* r = std::getenv("KOVA_BENCH_RODADAS");
  const int rodadas = std::max(r ? std::atoi(r) : 3, 1);
  const std::string cargaInicial = Carga();

  kova::testes::PastaTemp raiz, destino;
  { std::ofstream(raiz / "grande.zip"); }
  fs::resize_file(raiz / "grande.zip", tamanho);
  kova::testes::ServidorHttpTeste servidor(raiz.caminho());
  const std::string url = servidor.base() + "grande.zip";
  const std::string resumo = kova::integrity::Sha256Arquivo(raiz / "grande.zip");

  Melhor m[3];  // ours, ours checking the hash, curl
  const fs::path arquivo = destino / "baixado.zip";
  for (int i = 0; i < rodadas; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int v = (i + j) % 3;
      const int quem = v == 2 ? RUSAGE_CHILDREN : RUSAGE_SELF;
      const double cpu = Processador(quem);
      const double s = v == 2 ? CurlLinhaDeComando(url, arquivo) : NossoCliente(url, arquivo, v == 1 ? resumo : "");
      m[v].Anota(s, Processador(quem) - cpu);
      if (fs::file_size(arquivo) != tamanho) return 1;
      fs::remove(arquivo);
    }
  }
  const double nosso = m[0].segundos, conferindo = m[1].segundos, curl = m[2].segundos;
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  const double mib = static_cast<double>(tamanho) / (1024.0 * 1024.0);
  const double picoMiB = static_cast<double>(uso.ru_maxrss) / 1024.0;
  const double razao = curl / nosso, razaoConferindo = curl / conferindo;
  std::printf("download_bench: %.0f MiB, melhor de %d rodadas\n", mib, rodadas);
  std::printf("  nosso cliente: %8.1f MiB/s\n", mib / nosso);
  std::printf("  nosso cliente conferindo o SHA-256: %8.1f MiB/s\n", mib / conferindo);
  std::printf("  curl (linha de comando): %8.1f MiB/s\n", mib / curl);
  std::printf("  razão de vazão nosso/curl: %.3f (meta >= 0,9) %s\n", razao, razao >= 0.9 ? "OK" : "ABAIXO");
  std::printf("  razão de vazão conferindo/curl: %.3f (meta >= 0,9) %s\n", razaoConferindo,
              razaoConferindo >= 0.9 ? "OK" : "ABAIXO");
  std::printf("  pico de memória residente: %.1f MiB (meta < 64 MiB) %s\n", picoMiB, picoMiB < 64 ? "OK" : "ACIMA");
  const double gib = static_cast<double>(tamanho) / (1024.0 * 1024.0 * 1024.0);
  std::printf("  processador por GiB (usuário + sistema): nosso %.2f s, conferindo %.2f s, curl %.2f s\n",
              m[0].cpu / gib, m[1].cpu / gib, m[2].cpu / gib);
  std::printf("  carga da máquina (1, 5, 15 min): no início %s, no fim %s\n", cargaInicial.c_str(), Carga().c_str());
  return 0;
}

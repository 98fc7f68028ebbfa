// Unpacking a 640 MiB zip, against bsdtar -xf on the same file in the same run
// (goal: at least 0.9 of bsdtar's speed). The archive is a module's: named
// after its row, its entries in the module's own folder.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "apoio.h"
#include "catalog/compacta.h"
#include "catalog/descompacta.h"
#include "medidas.h"
#include "platform/locale.h"
#include "temp_dir.h"

namespace {

using namespace kova;
namespace fs = std::filesystem;

// Wall-clock seconds from the monotonic clock, so the time bsdtar spends in its child process
// counts as well.
double Segundos(const std::function<void()>& f) {
  auto ini = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - ini).count();
}

}  // namespace

int main(int argc, char** argv) {
  const auto opcoes = bench::LeOpcoes(argc, argv);
  const std::string carga = bench::Carga();
  platform::GaranteLocaleUtf8();
  testes::PastaTemp pasta;
  // Quick mode makes 4 entries of 256 KiB; otherwise 40 of 16 MiB, 640 MiB before compression.
  const int quantas = opcoes.rapido ? 4 : 40;
  const std::size_t tamanho = opcoes.rapido ? 256u << 10 : 16u << 20;
  std::vector<catalog::EntradaZip> entradas;
  for (int i = 0; i < quantas; ++i) {
    const auto p = pasta / ("dados" + std::to_string(i) + ".bin");
    // Seeding with i makes each entry's bytes differ from the others and repeat from run to run.
    bench::EscreveDados(p, tamanho, static_cast<unsigned>(i));
    entradas.push_back({"grande/modulo" + std::to_string(i) + ".exe", p});
  }
  const auto zip = pasta / "grande.zip";
  catalog::CompactaZip(zip, entradas);
  // The sources are deleted once zipped; the timed runs read only the archive.
  for (const auto& e : entradas) fs::remove(e.origem);
  std::printf("descompacta_bench: zip de %.1f MiB, %zu entradas, %d amostras\n", fs::file_size(zip) / 1048576.0,
              entradas.size(), opcoes.amostras);

  const auto destino = pasta / "saida";
  bench::UISilenciosa ui;
  catalog::ProgressoDescompactacao progresso(ui);
  auto bsdtar = [&] {
    const std::string cmd = "bsdtar -xf '" + zip.string() + "' -C '" + destino.string() + "'";
    // Any nonzero status from the shell aborts the whole benchmark.
    if (std::system(cmd.c_str()) != 0) std::abort();
  };
  auto nosso = [&] { catalog::DescompactaArquivo(destino, zip, &progresso); };
  bench::Serie tb, tn;
  for (int r = 0; r < opcoes.amostras; ++r) {  // alternated, each into an empty folder
    for (auto* t : {&tb, &tn}) {
      // Each run starts from an emptied folder, so neither side overwrites the other's files.
      fs::remove_all(destino);
      fs::create_directories(destino);
      // Both lambdas are wrapped in std::function because their closure types differ and a
      // conditional expression needs one type.
      t->Anota(Segundos(t == &tb ? std::function<void()>(bsdtar) : std::function<void()>(nosso)));
    }
  }
  // The folder holds the last run, which is ours, so a short entry exits with 1 before any report.
  if (fs::file_size(destino / "grande" / "modulo0.exe") != tamanho) return 1;
  bench::ImprimeSerie("bsdtar -xf", tb, "s");
  bench::ImprimeSerie("DescompactaArquivo", tn, "s");
  // Bsdtar's seconds over ours equals our speed over bsdtar's: 10 s against 8 s gives 1.25.
  bench::ImprimeSerie("razao de velocidade nosso/bsdtar (meta: >= 0.9)", bench::Razoes(tb, tn), "");
  bench::ImprimeMaquina(carga);
  return 0;
}

// Unpacking a 500 MB zip, against bsdtar -xf on the same file in the same run
// (goal: at least 0.9 of bsdtar's speed).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include "catalog/compacta.h"
#include "catalog/descompacta.h"
#include "platform/locale.h"
#include "temp_dir.h"

namespace {

using namespace kova;
namespace fs = std::filesystem;

// Swallows everything; pumping costs a virtual call, as with the window.
class UISilenciosa : public platform::PortaUI {
 public:
  platform::Resposta caixaMensagem(const platform::Mensagem&) override { return platform::Resposta::Ok; }
  void adicionaHistorico(const std::string&) override {}
  void mostraBalao(const std::string&) override {}
  void defineStatus(const std::string&) override {}
  void defineBaixando(const std::string&) override {}
  void mostraAguarde(bool) override {}
  void defineProgresso(platform::Barra, std::int64_t p, std::int64_t) override { ultimo = p; }
  void processMessages() override {}
  void cursorOcupado(bool) override {}
  std::int64_t ultimo = 0;
};

// Mostly incompressible data with some text, so the zip stays near the data size.
void EscreveDados(const fs::path& p, std::size_t tamanho, unsigned semente) {
  std::mt19937_64 rng(semente);
  std::vector<std::uint64_t> bloco(8192);
  std::ofstream f(p, std::ios::binary);
  for (std::size_t escrito = 0, i = 0; escrito < tamanho; escrito += 65536, ++i) {
    if (i % 5 == 4) {
      std::fill(bloco.begin(), bloco.end(), 0x2061726564616F4CULL);  // "Loadera " repeated
    } else {
      for (auto& w : bloco) w = rng();
    }
    f.write(reinterpret_cast<const char*>(bloco.data()), 65536);
  }
}

double Segundos(const std::function<void()>& f) {
  auto ini = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - ini).count();
}

}  // namespace

int main() {
  platform::GaranteLocaleUtf8();
  testes::PastaTemp pasta;
  std::vector<catalog::EntradaZip> entradas;
  for (int i = 0; i < 40; ++i) {
    const auto p = pasta / ("dados" + std::to_string(i) + ".bin");
    EscreveDados(p, 16u << 20, static_cast<unsigned>(i));
    entradas.push_back({"pasta/modulo" + std::to_string(i) + ".exe", p});
  }
  const auto zip = pasta / "grande.zip";
  catalog::CompactaZip(zip, entradas);
  for (const auto& e : entradas) fs::remove(e.origem);
  std::printf("descompacta_bench: zip de %.0f MB, %zu entradas\n", fs::file_size(zip) / 1048576.0, entradas.size());

  const auto destino = pasta / "saida";
  UISilenciosa ui;
  catalog::ProgressoDescompactacao progresso(ui);
  auto bsdtar = [&] {
    const std::string cmd = "bsdtar -xf '" + zip.string() + "' -C '" + destino.string() + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
  };
  auto nosso = [&] { catalog::DescompactaArquivo(destino, zip, &progresso); };
  std::vector<double> tb, tn;
  for (int r = 0; r < 3; ++r) {  // alternated, each into an empty folder
    for (auto* t : {&tb, &tn}) {
      fs::remove_all(destino);
      fs::create_directories(destino);
      t->push_back(Segundos(t == &tb ? std::function<void()>(bsdtar) : std::function<void()>(nosso)));
    }
  }
  std::sort(tb.begin(), tb.end());
  std::sort(tn.begin(), tn.end());
  std::printf("  bsdtar -xf: %.2f s (mediana de 3)\n  DescompactaArquivo: %.2f s (mediana de 3)\n", tb[1], tn[1]);
  std::printf("  razao de velocidade nosso/bsdtar = %.2f (meta: >= 0.9)\n", tb[1] / tn[1]);
  return 0;
}

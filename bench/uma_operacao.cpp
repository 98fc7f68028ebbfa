// One operation of the updater, timed, in a process of its own: the builds for
// Linux and for Windows (under Wine) are compared with the same program beside
// curl and bsdtar (scripts/bench-windows.sh).
//   kova-bench-uma baixa URL ARQUIVO [SHA256]   fetch with our client; with the
//                                               hash, checked while it streams
//   kova-bench-uma descompacta ZIP PASTA        unpack a module's archive
//   kova-bench-uma prepara-zip ZIP ENTRADAS MIB a module's archive of ENTRADAS
//                                               files of MIB MiB each
// Prints the seconds the operation took, the process's start left out.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "apoio.h"
#include "catalog/compacta.h"
#include "catalog/descompacta.h"
#include "transfer/frm_download.h"

namespace {

namespace fs = std::filesystem;
using namespace kova;

constexpr const char* kPrograma = "kova-bench-uma";

int Baixa(const std::string& url, const fs::path& arquivo, const std::string& resumo) {
  bench::UISilenciosa ui;
  bench::TratadorQueAborta tratador(kPrograma);
  transfer::JanelaDownload janela;
  transfer::TFrmDownload frm(janela, ui, tratador);
  frm.tLinkArquivo = url;
  frm.tLocalArquivo = arquivo.string();
  frm.tNomeArquivo = arquivo.filename().string();
  frm.tResumo = resumo;
  frm.FormActivate();
  if (frm.resumoRecebido() != resumo) {
    std::fprintf(stderr, "%s: resumo diferente do publicado\n", kPrograma);
    return 1;
  }
  return 0;
}

int Descompacta(const fs::path& zip, const fs::path& pasta) {
  bench::UISilenciosa ui;
  catalog::ProgressoDescompactacao progresso(ui);
  return catalog::DescompactaArquivo(pasta, zip, &progresso) ? 0 : 1;
}

// Entries named as a module's archive may hold them: in the folder of its row.
int PreparaZip(const fs::path& zip, int quantas, std::size_t mib) {
  const std::string modulo = zip.stem().string();
  std::vector<catalog::EntradaZip> entradas;
  for (int i = 0; i < quantas; ++i) {
    const fs::path dados = zip.parent_path() / ("dados" + std::to_string(i) + ".bin");
    bench::EscreveDados(dados, mib << 20, static_cast<unsigned>(i));
    entradas.push_back({modulo + "/modulo" + std::to_string(i) + ".exe", dados});
  }
  catalog::CompactaZip(zip, entradas);
  for (const auto& e : entradas) fs::remove(e.origem);
  return 0;
}

int Uso() {
  std::fprintf(stderr, "uso: %s baixa URL ARQUIVO [SHA256] | descompacta ZIP PASTA | prepara-zip ZIP ENTRADAS MIB\n",
               kPrograma);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  const auto inicio = std::chrono::steady_clock::now();
  int codigo = 0;
  try {
    if (a.size() >= 3 && a.size() <= 4 && a[0] == "baixa")
      codigo = Baixa(a[1], a[2], a.size() == 4 ? a[3] : "");
    else if (a.size() == 3 && a[0] == "descompacta")
      codigo = Descompacta(a[1], a[2]);
    else if (a.size() == 4 && a[0] == "prepara-zip")
      codigo = PreparaZip(a[1], std::atoi(a[2].c_str()), static_cast<std::size_t>(std::atoi(a[3].c_str())));
    else
      return Uso();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kPrograma, e.what());
    return 1;
  }
  if (codigo == 0)
    std::printf("%.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
  return codigo;
}

// The update check over a 100,000-row catalog with every local file present
// (PE files with version resources), against a plain loop that stats each file
// and reads its version resource, in the same run. Goal: at most 2x, which
// keeps the check linear in the rows. The process's peak memory is reported too.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/renovador.h"
#include "errors/tratador.h"
#include "fake_ui.h"
#include "install/atualizador.h"
#include "install/servicos_reais.h"
#include "platform/versao_pe.h"
#include "publicacao.h"
#include "temp_dir.h"
#include "transfer_servidores.h"
#include "versao.h"

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;
constexpr int kLinhas = 100000;

class SemTratador : public kova::errors::TratadorExcecao {
 public:
  void AppException(const std::exception& e) override { std::fprintf(stderr, "%s\n", e.what()); }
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

int main() {
  if (!std::getenv("KOVA_SOURCE_DIR")) setenv("KOVA_SOURCE_DIR", KOVA_SOURCE_DIR_PADRAO, 0);
  using namespace kova;
  testes::PastaTemp servidor, inst;
  std::vector<testes::ModuloPublicado> mods;
  std::vector<std::string> locais;
  for (int i = 0; i < kLinhas; ++i) {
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
  testes::ServidorHttpTeste http(servidor.caminho());

  testes::FakeUI ui;
  SemTratador tratador;
  config::Renovador r;
  r.SERVIDOR1.HTTP = http.base() + "web/";
  install::ServicosReais servicos(ui, tratador, r);
  install::BancoDesligado banco;
  platform::RelogioSistema relogio;
  install::EstadoAtualizador e;
  e.servidores = {r.SERVIDOR1, r.SERVIDOR2};
  e.pastaPrograma = e.pasta = inst.comBarra();
  e.CAMINHO_ESQUEMA = inst.comBarra() + "ESQUEMA/";
  fs::create_directories(e.CAMINHO_ESQUEMA);
  e.configuracao.acelerador = false;
  install::Atualizador at(e, ui, servicos, banco, relogio, kVersaoProjeto);

  // Warm the page cache for both, then take the best of three runs of each.
  LacoSimples(locais);
  double melhorCheck = 1e9, melhorLaco = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto t = Relogio::now();
    const bool ok = at.VerificaAtualizacoes(true);
    melhorCheck = std::min(melhorCheck, Segundos(t));
    if (!ok || ui.historico.size() < 2 || ui.historico[ui.historico.size() - 2] != install::kNenhumaAtualizacao) {
      std::fprintf(stderr, "verificação inesperada: %s\n", ui.historico.empty() ? "" : ui.historico.back().c_str());
      return 1;
    }
    melhorLaco = std::min(melhorLaco, LacoSimples(locais));
  }
  rusage uso{};
  ::getrusage(RUSAGE_SELF, &uso);
  std::printf(
      "verifica_bench: %d linhas, verificação %.3f s, laço stat+versão %.3f s, razão %.2fx (meta <= 2x), "
      "pico de memória do processo %ld MiB\n",
      kLinhas, melhorCheck, melhorLaco, melhorCheck / melhorLaco, uso.ru_maxrss / 1024);
  return 0;
}

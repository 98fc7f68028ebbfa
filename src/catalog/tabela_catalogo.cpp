#include "catalog/tabela_catalogo.h"

#include <algorithm>
#include <numeric>

#include "catalog/pacote_dados.h"
#include "errors/erro.h"
#include "platform/arquivos.h"

namespace kova::catalog {

namespace {

// Base letters of U+00C0..U+00FF, so that "Álcool" sorts beside "Alcool".
constexpr char kBase[] = "aaaaaaaceeeeiiiidnooooo*ouuuuytsaaaaaaaceeeeiiiidnooooo/ouuuuyty";

std::string ChaveOrdem(const std::string& s) {
  std::string k;
  k.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0xC3 && i + 1 < s.size()) {
      const auto d = static_cast<unsigned char>(s[i + 1]);
      if (d >= 0x80 && d <= 0xBF) {
        k += kBase[d - 0x80];
        ++i;
        continue;
      }
    }
    k += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
  }
  return k;
}

void OrdenaPorDescricao(std::vector<RegistroCatalogo>& registros) {
  std::vector<std::string> chaves;
  chaves.reserve(registros.size());
  for (const auto& r : registros) chaves.push_back(ChaveOrdem(r.DESCRICAO));
  std::vector<std::size_t> ordem(registros.size());
  std::iota(ordem.begin(), ordem.end(), 0);
  std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
    int c = chaves[a].compare(chaves[b]);
    return c != 0 ? c < 0 : registros[a].DESCRICAO < registros[b].DESCRICAO;
  });
  std::vector<RegistroCatalogo> ordenados;
  ordenados.reserve(registros.size());
  for (auto i : ordem) ordenados.push_back(std::move(registros[i]));
  registros = std::move(ordenados);
}

}  // namespace

bool DescricaoAntes(const std::string& a, const std::string& b) {
  int c = ChaveOrdem(a).compare(ChaveOrdem(b));
  return c != 0 ? c < 0 : a < b;
}

void TabelaCatalogo::Carrega(const std::filesystem::path& pasta, const std::string& filtro) {
  Fecha();
  auto arquivo = platform::ProcuraSemCaixa(pasta, kArquivoCatalogo);
  if (!arquivo) {
    throw errors::Erro("Arquivo \"" + (pasta / kArquivoCatalogo).string() + "\" não encontrado.");
  }
  CarregaArquivo(*arquivo, filtro);
}

void TabelaCatalogo::CarregaArquivo(const std::filesystem::path& arquivo, const std::string& filtro) {
  Fecha();
  CarregaRegistros(LePacote(arquivo), filtro);
}

void TabelaCatalogo::CarregaRegistros(std::vector<RegistroCatalogo> registros, const std::string& filtro) {
  Fecha();
  Filtro novo(filtro);  // a bad text leaves the table closed
  OrdenaPorDescricao(registros);
  registros_ = std::move(registros);
  filtro_ = std::move(novo);
  filtrado_ = true;
  aberta_ = true;
  Atualiza();
}

void TabelaCatalogo::Fecha() {
  aberta_ = false;
  registros_.clear();
  visiveis_.clear();
}

void TabelaCatalogo::DefineFiltro(const std::string& texto) {
  filtro_ = Filtro(texto);
  Atualiza();
}

void TabelaCatalogo::DefineFiltrado(bool filtrado) {
  filtrado_ = filtrado;
  Atualiza();
}

const RegistroCatalogo* TabelaCatalogo::Localiza(const std::string& arquivo) const {
  for (const auto* r : visiveis_) {
    if (r->ARQUIVO == arquivo) return r;
  }
  return nullptr;
}

void TabelaCatalogo::Atualiza() {
  visiveis_.clear();
  for (const auto& r : registros_) {
    if (!filtrado_ || filtro_.Aceita(r)) visiveis_.push_back(&r);
  }
}

}  // namespace kova::catalog

#include "catalog/tabela_catalogo.h"

#include <algorithm>
#include <string_view>

#include "catalog/pacote_dados.h"
#include "errors/erro.h"
#include "platform/arquivos.h"

namespace kova::catalog {

namespace {

// Base letters of U+00C0..U+00FF, so that "Álcool" sorts beside "Alcool".
constexpr char kBase[] = "aaaaaaaceeeeiiiidnooooo*ouuuuytsaaaaaaaceeeeiiiidnooooo/ouuuuyty";

char Dobra(const std::string& s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c == 0xC3 && i < s.size()) {
    const auto d = static_cast<unsigned char>(s[i]);
    if (d >= 0x80 && d <= 0xBF) {
      ++i;
      return kBase[d - 0x80];
    }
  }
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
}

}  // namespace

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
  std::vector<std::string> recusas;
  CarregaRegistros(LePacote(arquivo, &recusas), filtro);
  recusas_ = std::move(recusas);
}

void TabelaCatalogo::CarregaRegistros(std::vector<RegistroCatalogo> registros, const std::string& filtro) {
  Fecha();
  Filtro novo(filtro);  // a bad text leaves the table closed
  registros_ = std::move(registros);
  MontaChaves();
  filtro_ = std::move(novo);
  filtrado_ = true;
  aberta_ = true;
  Atualiza();
}

void TabelaCatalogo::Fecha() {
  aberta_ = false;
  registros_.clear();
  chaves_.clear();
  faixas_.clear();
  visiveis_.clear();
  porArquivo_.clear();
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
  const auto r = porArquivo_.find(arquivo);
  return r == porArquivo_.end() ? nullptr : r->second;
}

// Folded keys live in one buffer: a sort key per row without an allocation each.
// A key is never longer than its DESCRICAO.
void TabelaCatalogo::MontaChaves() {
  std::size_t total = 0;
  for (const auto& r : registros_) total += r.DESCRICAO.size();
  chaves_.resize(total);
  faixas_.reserve(registros_.size());
  char* const inicio = chaves_.data();
  char* fim = inicio;
  for (const auto& r : registros_) {
    const std::size_t ini = static_cast<std::size_t>(fim - inicio);
    for (std::size_t i = 0; i < r.DESCRICAO.size();) *fim++ = Dobra(r.DESCRICAO, i);
    faixas_.emplace_back(ini, static_cast<std::size_t>(fim - inicio) - ini);
  }
  chaves_.resize(static_cast<std::size_t>(fim - inicio));
}

// Only the rows that pass are ordered; a stable sort of them in file order gives
// the same sequence as filtering the whole ordered table.
void TabelaCatalogo::Atualiza() {
  visiveis_.clear();
  visiveis_.reserve(registros_.size());
  for (const auto& r : registros_) {
    if (!filtrado_ || filtro_.Aceita(r)) visiveis_.push_back(&r);
  }
  const std::string_view chaves(chaves_);
  auto chave = [&](const RegistroCatalogo* r) {
    const auto& [ini, n] = faixas_[static_cast<std::size_t>(r - registros_.data())];
    return chaves.substr(ini, n);
  };
  std::stable_sort(visiveis_.begin(), visiveis_.end(), [&](const RegistroCatalogo* a, const RegistroCatalogo* b) {
    const int c = chave(a).compare(chave(b));
    return c != 0 ? c < 0 : a->DESCRICAO < b->DESCRICAO;
  });
  // The check looks every listed file up: one pass here instead of a scan per row.
  porArquivo_.clear();
  porArquivo_.reserve(visiveis_.size());
  for (const auto* r : visiveis_) porArquivo_.emplace(r->ARQUIVO, r);
}

}  // namespace kova::catalog

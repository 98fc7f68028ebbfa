#include "catalog/tabela_catalogo.h"

#include <algorithm>
#include <functional>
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
  filtro_ = std::move(novo);
  filtrado_ = true;
  aberta_ = true;
  Atualiza();
}

// The memory goes too, before a reload builds the next table beside it
// (assigning "{}" would keep it: that is the initializer-list assignment).
void TabelaCatalogo::Fecha() {
  aberta_ = false;
  registros_ = decltype(registros_)();
  visiveis_ = decltype(visiveis_)();
  porArquivo_ = decltype(porArquivo_)();
}

void TabelaCatalogo::DefineFiltro(const std::string& texto) {
  filtro_ = Filtro(texto);
  Atualiza();
}

void TabelaCatalogo::DefineFiltrado(bool filtrado) {
  filtrado_ = filtrado;
  Atualiza();
}

// The slot of `arquivo` in the index: the one holding it, else the free one
// where it would go.
std::size_t TabelaCatalogo::Posicao(std::string_view arquivo) const {
  const std::size_t mascara = porArquivo_.size() - 1;
  const std::size_t espalhado = std::hash<std::string_view>{}(arquivo);
  std::size_t i = espalhado & mascara;
  while (porArquivo_[i] != 0 && visiveis_[porArquivo_[i] - 1]->ARQUIVO != arquivo) i = (i + 1) & mascara;
  return i;
}

const RegistroCatalogo* TabelaCatalogo::Localiza(const std::string& arquivo) const {
  if (porArquivo_.empty()) return nullptr;
  const std::uint32_t k = porArquivo_[Posicao(arquivo)];
  return k == 0 ? nullptr : visiveis_[k - 1];
}

// Twice as many slots as rows at least, so a probe meets a free one soon.
void TabelaCatalogo::MontaIndice() {
  std::size_t tamanho = 16;
  while (tamanho < 2 * visiveis_.size()) tamanho *= 2;
  porArquivo_.assign(tamanho, 0);
  for (std::size_t k = 0; k < visiveis_.size(); ++k) {
    std::uint32_t& slot = porArquivo_[Posicao(visiveis_[k]->ARQUIVO)];
    if (slot == 0) slot = static_cast<std::uint32_t>(k + 1);
  }
}

// Only the rows that pass are ordered; a stable sort of them in file order gives
// the same sequence as filtering the whole ordered table. Their folded keys live
// in one buffer (a key is never longer than its DESCRICAO) only while sorting.
void TabelaCatalogo::Atualiza() {
  visiveis_.clear();
  for (const auto& r : registros_) {
    if (!filtrado_ || filtro_.Aceita(r)) visiveis_.push_back(&r);
  }
  visiveis_.shrink_to_fit();
  struct Item {
    std::uint32_t ini, n;  // the key in `chaves` (a packet is < 4 GiB)
    const RegistroCatalogo* r;
  };
  std::size_t total = 0;
  for (const auto* r : visiveis_) total += r->DESCRICAO.size();
  std::string chaves(total, '\0');
  std::vector<Item> itens;
  itens.reserve(visiveis_.size());
  char* const inicio = chaves.data();
  char* fim = inicio;
  for (const auto* r : visiveis_) {
    const auto ini = static_cast<std::uint32_t>(fim - inicio);
    for (std::size_t i = 0; i < r->DESCRICAO.size();) *fim++ = Dobra(r->DESCRICAO, i);
    itens.push_back({ini, static_cast<std::uint32_t>(fim - inicio) - ini, r});
  }
  const std::string_view todas(chaves);
  std::stable_sort(itens.begin(), itens.end(), [&](const Item& a, const Item& b) {
    const int c = todas.substr(a.ini, a.n).compare(todas.substr(b.ini, b.n));
    return c != 0 ? c < 0 : a.r->DESCRICAO < b.r->DESCRICAO;
  });
  for (std::size_t k = 0; k < itens.size(); ++k) visiveis_[k] = itens[k].r;
  // The check looks every listed file up: one pass here instead of a scan per row.
  MontaIndice();
}

}  // namespace kova::catalog

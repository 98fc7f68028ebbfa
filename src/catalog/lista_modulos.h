#pragma once
// The module list (lista): one row per catalog file with a tick for the files
// to download. Plain data; the window renders it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/tabela_catalogo.h"

namespace kova::catalog {

struct LinhaModulo {
  std::string caption;                  // catalog ARQUIVO
  std::array<std::string, 5> subitens;  // description, web version/date, local version/date, web size, upload date
  bool marcado = false;
};

struct Cor {
  std::uint8_t r, g, b;
  bool operator==(const Cor&) const = default;
};

struct CoresLinha {
  Cor texto;
  Cor fundo;
  bool operator==(const CoresLinha&) const = default;
};

inline constexpr Cor kCorTexto{0, 0, 0};
inline constexpr Cor kCorImpar{239, 239, 230};  // also the list's own background
inline constexpr Cor kCorPar{247, 247, 239};
inline constexpr Cor kCorMarcada{247, 222, 156};

// Colours of a row drawn at `posicao` (counting from 0).
CoresLinha CoresDaLinha(std::size_t posicao, bool marcado);

enum class Alinhamento { Esquerda, Direita };

struct ColunaLista {
  const char* titulo;
  int largura;  // 0: automatic
  int minima;
  int maxima;
  Alinhamento alinhamento;
};

inline constexpr std::array<ColunaLista, 6> kColunasLista = {{
    {"", 18, 18, 18, Alinhamento::Esquerda},
    {"MÓDULOS DO SISTEMA", 290, 80, 290, Alinhamento::Esquerda},
    {"Vrs. / Data Web", 0, 120, 120, Alinhamento::Esquerda},
    {"Vrs. / Data PC", 0, 120, 120, Alinhamento::Esquerda},
    {"Tamanho Web", 0, 30, 100, Alinhamento::Direita},
    {"Data UpLoad", 90, 0, 90, Alinhamento::Direita},
}};

class ListaModulos {
 public:
  void Limpa() { linhas_ = std::vector<LinhaModulo>(); }  // with its memory
  void Reserva(std::size_t linhas) { linhas_.reserve(linhas); }
  // A row with caption ARQUIVO, sub-item 0 DESCRICAO and four empty sub-items.
  LinhaModulo& Adiciona(const RegistroCatalogo& r);
  // Clears and adds one row per visible catalog row, in table order.
  void Preenche(const TabelaCatalogo& tabela);

  std::size_t Quantidade() const { return linhas_.size(); }
  LinhaModulo& operator[](std::size_t i) { return linhas_[i]; }
  const LinhaModulo& operator[](std::size_t i) const { return linhas_[i]; }
  const std::vector<LinhaModulo>& Linhas() const { return linhas_; }
  std::size_t Marcados() const;
  CoresLinha Cores(std::size_t i) const { return CoresDaLinha(i, linhas_[i].marcado); }

 private:
  std::vector<LinhaModulo> linhas_;
};

}  // namespace kova::catalog

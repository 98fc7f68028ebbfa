#pragma once
// The in-memory catalog table (cdsXML): loaded from "versao.xml", ordered by
// DESCRICAO, seen through a filter text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/filtro.h"
#include "catalog/registro_catalogo.h"

namespace kova::catalog {

inline const std::string kArquivoCatalogo = "versao.xml";

class TabelaCatalogo {
 public:
  TabelaCatalogo() = default;
  TabelaCatalogo(const TabelaCatalogo&) = delete;
  TabelaCatalogo& operator=(const TabelaCatalogo&) = delete;
  TabelaCatalogo(TabelaCatalogo&&) = default;
  TabelaCatalogo& operator=(TabelaCatalogo&&) = default;

  // Closes the table, loads the folder's "versao.xml" (found without regard to
  // case), orders it by DESCRICAO (without regard to case and accents first,
  // then bytes, then file order), sets the filter text, switches filtering on and
  // opens it. On any error the table stays closed.
  void Carrega(const std::filesystem::path& pasta, const std::string& filtro);
  void CarregaArquivo(const std::filesystem::path& arquivo, const std::string& filtro);
  void CarregaRegistros(std::vector<RegistroCatalogo> registros, const std::string& filtro);
  void Fecha();
  bool Aberta() const { return aberta_; }
  // Why rows of the last loaded file were skipped (a value out of range or not
  // a number), one text naming row and field each.
  const std::vector<std::string>& Recusadas() const { return recusas_; }

  void DefineFiltro(const std::string& texto);
  void DefineFiltrado(bool filtrado);
  bool Filtrado() const { return filtrado_; }
  const std::string& TextoFiltro() const { return filtro_.Texto(); }

  // The visible rows, in DESCRICAO order.
  std::size_t Quantidade() const { return visiveis_.size(); }
  const RegistroCatalogo& operator[](std::size_t i) const { return *visiveis_[i]; }
  const std::vector<const RegistroCatalogo*>& Linhas() const { return visiveis_; }
  // The visible row whose ARQUIVO is exactly `arquivo` (case-sensitive); null when none.
  const RegistroCatalogo* Localiza(const std::string& arquivo) const;
  // Every row loaded, in file order, whatever the filter.
  const std::vector<RegistroCatalogo>& Registros() const { return registros_; }

 private:
  void Atualiza();
  void MontaIndice();
  std::size_t Posicao(std::string_view arquivo) const;

  std::vector<RegistroCatalogo> registros_;  // every row, in file order
  std::vector<const RegistroCatalogo*> visiveis_;
  // First visible row of each ARQUIVO: open addressing over positions in
  // visiveis_ plus one (0: free), a table of 32-bit slots instead of a node per row.
  std::vector<std::uint32_t> porArquivo_;
  Filtro filtro_;
  bool filtrado_ = false;
  bool aberta_ = false;
  std::vector<std::string> recusas_;
};

}  // namespace kova::catalog

#pragma once
// One small catalog with the rows every filter test needs.
#include <string>
#include <vector>

#include "catalog/filtro.h"
#include "catalog/registro_catalogo.h"

namespace kova::testes {

inline catalog::RegistroCatalogo Linha(std::string arquivo, std::string descricao, std::string estado,
                                       double versao = 0) {
  catalog::RegistroCatalogo r;
  r.ARQUIVO = std::move(arquivo);
  r.DESCRICAO = std::move(descricao);
  r.ESTADO = std::move(estado);
  r.VERSAO = versao;
  return r;
}

// The eight updater rows (the updater named as on this system) are all "XX", so only the exclusion text can hide them.
inline std::vector<catalog::RegistroCatalogo> CatalogoFixture() {
  return {
      Linha(catalog::kArquivoRenovador, "Atualizador", "XX", 80261),
      Linha("turbo_baixador.exe", "Acelerador", "XX"),
      Linha("7z.dll", "Biblioteca 7z", "XX"),
      Linha("7za.dll", "Biblioteca 7za", "XX"),
      Linha("beta" + catalog::kArquivoRenovador, "Atualizador beta", "XX"),
      Linha("betaturbo_baixador.exe", "Acelerador beta", "XX"),
      Linha("beta7z.dll", "Biblioteca 7z beta", "XX"),
      Linha("beta7za.dll", "Biblioteca 7za beta", "XX"),
      Linha("tributos.exe", "Tributos", ""),
      Linha("orcamento.exe", "Orçamento", "SP"),
      Linha("folha.exe", "Folha de Pagamento", "MG"),
      Linha("betakova8.exe", "Contabilidade Pública (beta)", "XX"),
      Linha("kova8.exe", "Contabilidade Pública", "XX"),
      Linha("betakova9.chm", "Ajuda beta", "SP"),
      Linha("kova9.chm", "Ajuda", "XX"),
  };
}

}  // namespace kova::testes

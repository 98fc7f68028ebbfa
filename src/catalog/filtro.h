#pragma once
// The catalog's filter texts: FIELD = 'const', FIELD <> 'const', AND, OR and
// parentheses. A constant ending in "*" compares only the part before the star.
#include <memory>
#include <string>

#include "catalog/registro_catalogo.h"
#include "platform/arquivos.h"

namespace kova::catalog {

class Filtro {
 public:
  Filtro() = default;  // no text: every row passes
  // Throws errors::Erro for a text that is not such an expression or names an
  // unknown field.
  explicit Filtro(const std::string& texto);

  bool Aceita(const RegistroCatalogo& r) const;
  const std::string& Texto() const { return texto_; }
  bool Vazio() const { return !raiz_; }

  struct No;

 private:
  std::string texto_;
  std::shared_ptr<const No> raiz_;
};

// The filter texts the system uses.
std::string FiltroEstadoLista(const std::string& estado);  // module list at show time
std::string FiltroEstadoCheck(const std::string& estado);  // appended to the exclusion text
std::string FiltroArquivo(const std::string& arquivo);     // " ARQUIVO = 'x' "
// The updater's own row is named like its executable, in lower case:
// "renovador" on Linux, where "renovador.exe" and "betarenovador.exe" are
// ordinary files of the suite, and "renovador.exe" on Windows.
inline const std::string kArquivoRenovador = std::string("renovador") + platform::kExtensaoPrograma;
inline const std::string kFiltroRenovador = " (ARQUIVO = '" + kArquivoRenovador + "') ";
extern const std::string kFiltroExclusao;
inline const std::string kFiltroSemBeta = " (ARQUIVO <> 'beta*') AND ";
// A state is chosen when it is neither empty nor "TODOS".
bool EstadoEscolhido(const std::string& estado);
// The text of the check's list: the exclusion text, the state part when a state
// is chosen, and the beta part in front when beta builds are not wanted.
std::string FiltroVerificacao(const std::string& estado, bool beta);

}  // namespace kova::catalog

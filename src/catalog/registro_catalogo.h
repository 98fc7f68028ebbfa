#pragma once
// One row of the version catalog (cdsXML); the store's ATUALIZACAO table repeats these columns.
#include <optional>
#include <string>

#include "platform/data_hora.h"

namespace kova::catalog {

struct RegistroCatalogo {
  std::string ARQUIVO;  // lower-case published name; the key
  std::string DESCRICAO;
  double VERSAO = 0;  // digits of VERSAOSTR as one number; <= 0: compared by date
  std::string VERSAOSTR;
  platform::DataHora DATA;        // date part only
  platform::DataHora HORA;        // time part only
  std::optional<double> TAMANHO;  // kilobytes; empty when the row has none
  std::string ESTADO;             // two-letter state, "XX" = every state
  std::string USUARIO;
  platform::DataHora DATAHORAUPLOAD;  // empty when unknown
  std::string SHA256;                 // of the published remote file, lower-case hex; empty when not published

  bool operator==(const RegistroCatalogo&) const = default;
};

}  // namespace kova::catalog

#pragma once
// Brazilian texts of the module list columns, whatever the locale.
#include <optional>
#include <string>

#include "catalog/registro_catalogo.h"
#include "platform/data_hora.h"

namespace kova::install {

// "#,0.00": thousands ".", decimals "," (1234.5 -> "1.234,50"); any double,
// "0,00" for one that is not finite.
std::string FormataTamanho(double kb);
// "DD/MM/YYYY HH:MM" back to a date-time; empty when it is not one.
std::optional<platform::DataHora> LeDataHora(const std::string& texto);
// A catalog VERSAO as the digits it stands for (82114418).
std::string TextoVersao(double versao);
// A version text without its dots, read as a number; raises ErroConversao.
double NumeroVersao(const std::string& versao);
// Sub-item texts of a catalog row; an empty DATA is the zero date, 30/12/1899.
std::string DataWeb(const catalog::RegistroCatalogo& r);
std::string DataUpload(const catalog::RegistroCatalogo& r);

}  // namespace kova::install

#include "install/formatos.h"

#include <cmath>
#include <cstdio>

#include "errors/erro.h"

namespace kova::install {

std::string FormataTamanho(double kb) {
  const long long centavos = std::llround(std::fabs(kb) * 100);
  std::string inteiro = std::to_string(centavos / 100);
  for (int i = static_cast<int>(inteiro.size()) - 3; i > 0; i -= 3) inteiro.insert(static_cast<std::size_t>(i), ".");
  char dec[4];
  std::snprintf(dec, sizeof dec, "%02lld", centavos % 100);
  return (kb < 0 && centavos ? "-" : "") + inteiro + "," + dec;
}

std::optional<platform::DataHora> LeDataHora(const std::string& texto) {
  platform::DataHora d;
  int lidos = 0;
  if (std::sscanf(texto.c_str(), "%2d/%2d/%4d %2d:%2d%n", &d.dia, &d.mes, &d.ano, &d.hora, &d.minuto, &lidos) != 5 ||
      static_cast<std::size_t>(lidos) != texto.size() || !platform::DataValida(d.ano, d.mes, d.dia) || d.hora > 23 ||
      d.minuto > 59 || d.hora < 0 || d.minuto < 0)
    return std::nullopt;
  return d;
}

std::string TextoVersao(double versao) {
  char b[64];
  std::snprintf(b, sizeof b, "%.0f", versao);
  return b;
}

double NumeroVersao(const std::string& versao) {
  std::string digitos;
  for (char c : versao)
    if (c != '.') digitos += c;
  bool ok = !digitos.empty();
  for (char c : digitos) ok = ok && c >= '0' && c <= '9';
  if (!ok) throw errors::ErroConversao("'" + digitos + "' não é um valor numérico válido");
  return std::stod(digitos);
}

std::string DataWeb(const catalog::RegistroCatalogo& r) {
  // A row without DATA holds the suite's zero date.
  const platform::DataHora data = r.DATA.vazia() ? platform::DataHora{1899, 12, 30} : r.DATA;
  return platform::FormataData(data) + " " + platform::FormataHora(r.HORA);
}

std::string DataUpload(const catalog::RegistroCatalogo& r) {
  return r.DATAHORAUPLOAD.vazia() ? DataWeb(r).substr(0, 10) : platform::FormataData(r.DATAHORAUPLOAD);
}

}  // namespace kova::install

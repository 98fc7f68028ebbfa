#include "install/formatos.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "errors/erro.h"

namespace kova::install {

namespace {

// Whole part and two decimals of |kb|, rounded half away from zero while the
// cents fit in 64 bits, by printf beyond.
std::pair<std::string, std::string> Partes(double kb) {
  const double a = std::fabs(kb);
  if (a * 100 < 9e18) {
    const long long centavos = std::llround(a * 100);
    char dec[4];
    std::snprintf(dec, sizeof dec, "%02d", static_cast<int>(centavos % 100));
    return {std::to_string(centavos / 100), dec};
  }
  char b[400];  // the largest double has 309 digits
  std::snprintf(b, sizeof b, "%.2f", a);
  const std::string s = b;
  const auto p = s.find_first_of(".,");
  return {s.substr(0, p), s.substr(p + 1)};
}

}  // namespace

std::string FormataTamanho(double kb) {
  if (!std::isfinite(kb)) return "0,00";
  auto [inteiro, dec] = Partes(kb);
  for (int i = static_cast<int>(inteiro.size()) - 3; i > 0; i -= 3) inteiro.insert(static_cast<std::size_t>(i), ".");
  return (kb < 0 && (inteiro != "0" || dec != "00") ? "-" : "") + inteiro + "," + dec;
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

namespace {

// A row without DATA holds the suite's zero date.
platform::DataHora DataOuZero(const catalog::RegistroCatalogo& r) {
  return r.DATA.vazia() ? platform::DataHora{1899, 12, 30} : r.DATA;
}

}  // namespace

std::string DataWeb(const catalog::RegistroCatalogo& r) {
  return platform::FormataData(DataOuZero(r)) + " " + platform::FormataHora(r.HORA);
}

// Without an upload date: the first ten characters of DataWeb, its date.
std::string DataUpload(const catalog::RegistroCatalogo& r) {
  return r.DATAHORAUPLOAD.vazia() ? platform::FormataData(DataOuZero(r)).substr(0, 10)
                                  : platform::FormataData(r.DATAHORAUPLOAD);
}

}  // namespace kova::install

#include "platform/data_hora.h"

#include <cstdio>

namespace kova::platform {

namespace {

// `v` in `n` digits when it fits them (as "%0nd" writes it); false otherwise.
bool Digitos(char* p, int v, int n) {
  if (v < 0) return false;
  for (int i = n - 1; i >= 0; --i, v /= 10) p[i] = static_cast<char>('0' + v % 10);
  return v == 0;
}

}  // namespace

// Both are written by hand when every part fits its width (the check formats
// two dates per catalog row), by printf otherwise.
std::string FormataData(const DataHora& d) {
  char buf[32] = "dd/mm/aaaa";
  if (Digitos(buf, d.dia, 2) && Digitos(buf + 3, d.mes, 2) && Digitos(buf + 6, d.ano, 4)) return std::string(buf, 10);
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.dia, d.mes, d.ano);
  return buf;
}

std::string FormataHora(const DataHora& d) {
  char buf[16] = "hh:mm";
  if (Digitos(buf, d.hora, 2) && Digitos(buf + 3, d.minuto, 2)) return std::string(buf, 5);
  std::snprintf(buf, sizeof buf, "%02d:%02d", d.hora, d.minuto);
  return buf;
}

std::string FormataDataHora(const DataHora& d) { return FormataData(d) + " " + FormataHora(d); }

int DiaDaSemana(const DataHora& d) {
  // Sakamoto's method.
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int y = d.ano - (d.mes < 3 ? 1 : 0);
  return (y + y / 4 - y / 100 + y / 400 + t[(d.mes - 1) % 12] + d.dia) % 7;
}

bool DataValida(int ano, int mes, int dia) {
  if (ano < 1 || ano > 9999 || mes < 1 || mes > 12 || dia < 1) return false;
  static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
  int max = dias[mes - 1] + (mes == 2 && bissexto ? 1 : 0);
  return dia <= max;
}

}  // namespace kova::platform

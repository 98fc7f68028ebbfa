#pragma once
// Calendar date and time as the suite uses them (local time, no time zone).
#include <compare>
#include <string>

namespace kova::platform {

struct DataHora {
  int ano = 0, mes = 0, dia = 0;
  int hora = 0, minuto = 0, segundo = 0, milissegundo = 0;

  bool vazia() const {
    return ano == 0 && mes == 0 && dia == 0 && hora == 0 && minuto == 0 && segundo == 0 && milissegundo == 0;
  }
  auto operator<=>(const DataHora&) const = default;
};

// "DD/MM/YYYY", "HH:MM", "DD/MM/YYYY HH:MM" (Brazilian formats, whatever the locale).
std::string FormataData(const DataHora& d);
std::string FormataHora(const DataHora& d);
std::string FormataDataHora(const DataHora& d);
// Day of week, 0 = Sunday ... 6 = Saturday.
int DiaDaSemana(const DataHora& d);
bool DataValida(int ano, int mes, int dia);

}  // namespace kova::platform

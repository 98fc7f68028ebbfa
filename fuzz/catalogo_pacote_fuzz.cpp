// The catalog comes from the network: its reader and the filter parser must
// answer any bytes with a value or with errors::Erro, never anything else, and
// a packet read and written again must read back the same. Read a slice at a
// time, it must give what the whole tree gives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "catalog/filtro.h"
#include "catalog/pacote_dados.h"
#include "errors/erro.h"
#include "install/formatos.h"

namespace {

// The module list's texts of a row never fail, whatever its numbers.
void Formata(const kova::catalog::RegistroCatalogo& r) {
  kova::install::FormataTamanho(r.TAMANHO.value_or(0));
  kova::install::TextoVersao(r.VERSAO);
  kova::install::DataWeb(r);
  kova::install::DataUpload(r);
}

// The rows and the rows skipped, or the error, of one read.
using Leitura = std::tuple<std::vector<kova::catalog::RegistroCatalogo>, std::vector<std::string>, std::string>;

Leitura Le(const std::string& bytes, bool comRecusas, std::size_t tamanhoParte) {
  Leitura l;
  auto& [registros, recusas, erro] = l;
  try {
    registros = kova::catalog::LePacoteTexto(bytes, "fuzz", comRecusas ? &recusas : nullptr, tamanhoParte);
  } catch (const kova::errors::ErroConversao& e) {
    erro = std::string("conversão: ") + e.what();
  } catch (const kova::errors::Erro& e) {
    erro = e.what();
  }
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string bytes(reinterpret_cast<const char*>(dados), tamanho);
  try {
    auto registros = kova::catalog::LePacoteTexto(bytes, "fuzz");
    // What we write, we read back identically.
    if (kova::catalog::LePacoteTexto(kova::catalog::GeraPacote(registros), "fuzz") != registros) __builtin_trap();
  } catch (const kova::errors::Erro&) {
  }
  for (const bool comRecusas : {false, true}) {
    if (Le(bytes, comRecusas, 1) != Le(bytes, comRecusas, 0)) __builtin_trap();
  }
  try {
    std::vector<std::string> recusas;
    for (const auto& r : kova::catalog::LePacoteTexto(bytes, "fuzz", &recusas)) Formata(r);
  } catch (const kova::errors::Erro&) {
  }
  if (tamanho >= sizeof(double)) {  // any bit pattern, NaN and infinities included
    double v;
    std::memcpy(&v, dados, sizeof v);
    kova::install::FormataTamanho(v);
    kova::install::TextoVersao(v);
  }
  try {
    kova::catalog::Filtro filtro(bytes);
    filtro.Aceita({});
  } catch (const kova::errors::Erro&) {
  }
  return 0;
}

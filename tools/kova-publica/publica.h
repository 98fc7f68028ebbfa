#pragma once
// kova-publica: turns a folder of the suite's files into what a download server
// publishes under "contabilidade/kova8zip/": the catalog ("versao.xml" and
// "versao.zip" holding "VERSAO.XML") and one archive per file.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "catalog/registro_catalogo.h"
#include "platform/data_hora.h"

namespace kova::publica {

inline const std::string kPastaPublicada = "contabilidade/kova8zip";

struct Opcoes {
  std::filesystem::path origem;
  std::filesystem::path saida;  // the published folder goes below it
  std::optional<std::filesystem::path> descricoes;
  std::string usuario;
  platform::DataHora upload;  // empty: unknown
  // Signing: the maker's secret key file; without it "versao.zip" holds no "VERSAO.SIG".
  std::optional<std::filesystem::path> chave;
  int validadeDias = 30;
  std::optional<long long> serie;  // default: the publication time
  long long publicacao = 0;        // seconds since 1970, UTC; 0: now
};

// Publishes; returns the catalog rows written. Throws errors::Erro on bad input.
std::vector<catalog::RegistroCatalogo> Publica(const Opcoes& opcoes);

// The command line (without the program name); returns the exit status.
int ExecutaPublica(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kova::publica

#pragma once
// A download server's published folder built by the end-to-end tests: the
// catalog (versao.xml inside versao.zip) and one archive per file, laid out as
// the servers publish them.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/data_hora.h"

namespace kova::testes {

struct ModuloPublicado {
  std::string nome = "";      // ARQUIVO
  std::string versao = "";    // "a.b.c.d": a PE file in version mode; empty: text file, date mode
  std::string conteudo = "";  // the text of a date-mode file (or of a program script)
  platform::DataHora data{2024, 1, 31, 17, 45};
  std::string estado = "XX";
  bool publicado = true;    // false: only the catalog row (the server answers 404)
  bool executavel = false;  // stored with mode 0755 (test programs)
};

// The file's bytes as published (and as a local copy of that version would hold).
std::string BytesDoModulo(const ModuloPublicado& m);
// How the catalog is published: with each row's SHA-256 (as the publishing
// tool does), and signed when a secret key is given.
struct OpcoesPublicacao {
  bool resumos = true;
  std::string chaveSecreta;  // raw Ed25519 secret key; empty: no VERSAO.SIG
  long long serie = 1;
  long long validade = 4102444800;  // 2100-01-01 UTC
};

// Writes catalog and archives into `pasta` (the folder "contabilidade/kova8zip/").
void Publica(const std::filesystem::path& pasta, const std::vector<ModuloPublicado>& modulos,
             const OpcoesPublicacao& opcoes = {});
// A zip holding `nome` with `bytes`, dated `data` (local time) as the publisher dates it.
void GravaZip(const std::filesystem::path& zip, const std::string& nome, const std::string& bytes, bool executavel,
              const platform::DataHora& data = {2024, 1, 31, 17, 45});
// The published VERSAO.XML of `pasta` changed by `altera`, signed again when `opcoes` sign.
void ReescreveCatalogo(const std::filesystem::path& pasta, const OpcoesPublicacao& opcoes,
                       const std::function<void(std::string&)>& altera);
// A zip of several (name, bytes) entries.
void GravaZipEntradas(const std::filesystem::path& zip,
                      const std::vector<std::pair<std::string, std::string>>& entradas);

}  // namespace kova::testes

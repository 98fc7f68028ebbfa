#pragma once
// A download server's published folder built by the end-to-end tests: the
// catalog (versao.xml inside versao.zip) and one archive per file, laid out as
// the servers publish them.
#include <filesystem>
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
// Writes catalog and archives into `pasta` (the folder "contabilidade/kova8zip/").
void Publica(const std::filesystem::path& pasta, const std::vector<ModuloPublicado>& modulos);
// A zip holding `nome` with `bytes`, dated `data` (local time) as the publisher dates it.
void GravaZip(const std::filesystem::path& zip, const std::string& nome, const std::string& bytes, bool executavel,
              const platform::DataHora& data = {2024, 1, 31, 17, 45});

}  // namespace kova::testes

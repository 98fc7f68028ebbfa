/*
 * Maps a catalog file name to its published name by substring rules applied to the trimmed,
 * lower-case name.
 */
#include "catalog/nome_remoto.h"

#include <array>
#include <utility>

#include "platform/arquivos.h"

namespace kova::catalog {

namespace {

std::string SubstituiTodos(std::string s, const std::string& de, const std::string& para) {
  // The search resumes after the inserted text, so ".aff" becoming ".aff.zip" is not matched
  // again.
  for (auto pos = s.find(de); pos != std::string::npos; pos = s.find(de, pos + para.size())) {
    s.replace(pos, de.size(), para);
  }
  return s;
}

}  // namespace

std::string NomeRemoto(const std::string& arquivo) {
  static const std::array<std::pair<std::string, std::string>, 5> kRegras = {{
      {".exe", ".zip"},
      {".chm", ".zip"},
      {".aff", ".aff.zip"},
      {".dic", ".dic.zip"},
      {".dll", ".zip"},
  }};
  const std::string listado = platform::Minusculas(platform::Trim(arquivo));
  std::string remoto = listado;
  for (const auto& [de, para] : kRegras) {
    // Rules match anywhere in the name: "Setup.EXE " gives "setup.zip", and "a.exe.txt" gives
    // "a.zip.txt".
    if (listado.find(de) != std::string::npos) remoto = SubstituiTodos(listado, de, para);
  }
  return remoto;
}

}  // namespace kova::catalog

#pragma once
// An INI file with the Windows profile semantics: case-insensitive section and
// key names, the first of duplicate keys wins, surrounding quotes stripped,
// defaults for what is missing, Windows-1252 with CR LF on disk. Writing a key
// keeps every other byte of the file and replaces it through the safe writer
// (never through a link, nor replacing one; the file keeps its mode). Values
// are UTF-8 in the program.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kova::platform {

class IniFile {
 public:
  // A missing file reads as an empty one; nothing is read until the first call.
  // A file that a write creates gets `modoNovo`.
  explicit IniFile(std::filesystem::path caminho, mode_t modoNovo = 0644);

  const std::filesystem::path& caminho() const { return caminho_; }

  std::string ReadString(const std::string& secao, const std::string& chave, const std::string& padrao = "") const;
  // A value that is not a whole number raises ErroConversao (ReadInteger of a
  // present, non-numeric value); a missing key gives the default.
  int ReadInteger(const std::string& secao, const std::string& chave, int padrao) const;
  // "1"/"0" as written by WriteBool; anything else that is a number: non-zero.
  bool ReadBool(const std::string& secao, const std::string& chave, bool padrao) const;
  bool SectionExists(const std::string& secao) const;
  bool ValueExists(const std::string& secao, const std::string& chave) const;
  std::vector<std::string> ReadSection(const std::string& secao) const;  // key names

  // Each write goes to disk at once (temporary file, rename). Raises errors::Erro
  // when the file cannot be written.
  void WriteString(const std::string& secao, const std::string& chave, const std::string& valor);
  void WriteInteger(const std::string& secao, const std::string& chave, int valor);
  void WriteBool(const std::string& secao, const std::string& chave, bool valor);
  void DeleteKey(const std::string& secao, const std::string& chave);
  void EraseSection(const std::string& secao);

  struct Linha;  // one parsed line; defined in the .cpp

 private:
  std::vector<Linha> Le() const;
  void Grava(const std::vector<Linha>& linhas) const;
  // The key's value in the first section of that name; empty when missing.
  std::optional<std::string> Valor(const std::string& secao, const std::string& chave) const;

  std::filesystem::path caminho_;
  mode_t modoNovo_;
};

}  // namespace kova::platform

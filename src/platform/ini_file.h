#pragma once
// An INI file with the Windows profile semantics: case-insensitive section and
// key names, the first of duplicate keys wins, surrounding quotes stripped,
// defaults for what is missing, Windows-1252 with CR LF on disk. Writing a key
// keeps every other byte of the file and replaces it through the safe writer
// (never through a link, nor replacing one; the file keeps its mode). Values
// are UTF-8 in the program.
// Every call sees the file as it is on disk, but the file is parsed again only
// when it changed (device, inode, size or modification time), so reading many
// keys parses it once. One object is not shared between threads.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kova::platform {

class IniFile {
 public:
  // A missing file reads as an empty one, and so does an unreadable one unless
  // `exigeLeitura`: then a file that exists but cannot be read, or is a link,
  // raises errors::Erro naming it (a state file whose keys a rewrite would
  // drop). A folder, pipe or device, or a file over 16 MiB, always raises.
  // Nothing is read until the first call. A file that a write creates gets `modoNovo`.
  explicit IniFile(std::filesystem::path caminho, mode_t modoNovo = 0644, bool exigeLeitura = false);

  const std::filesystem::path& caminho() const { return caminho_; }

  std::string ReadString(const std::string& secao, const std::string& chave, const std::string& padrao = "") const;
  // A value that is not a whole number raises ErroConversao (see ParaInteiro);
  // a missing or empty key gives the default.
  int ReadInteger(const std::string& secao, const std::string& chave, int padrao) const;
  // "1"/"0" as written by WriteBool; see ParaBooleano.
  bool ReadBool(const std::string& secao, const std::string& chave, bool padrao) const;
  // A key's text (as ReadString gives it) as a whole number, or as a boolean ("True",
  // "False" or a whole number, non-zero true). A text that is neither raises
  // ErroConversao with the conversion's own text, then the key, section and file.
  int ParaInteiro(const std::string& secao, const std::string& chave, const std::string& texto) const;
  bool ParaBooleano(const std::string& secao, const std::string& chave, const std::string& texto) const;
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
  // The parsed lines of the file as it is now.
  const std::vector<Linha>& Le() const;
  void Grava(const std::vector<Linha>& linhas) const;
  // The key's value in the first section of that name; empty when missing.
  std::optional<std::string> Valor(const std::string& secao, const std::string& chave) const;
  [[noreturn]] void ErroNaChave(const std::string& secao, const std::string& chave, const std::string& erro) const;

  std::filesystem::path caminho_;
  mode_t modoNovo_;
  bool exigeLeitura_;
  // What was parsed last, and the identity of the file it came from.
  struct Copia;
  mutable std::shared_ptr<Copia> copia_;
};

}  // namespace kova::platform

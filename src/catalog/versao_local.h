#pragma once
// The local side of the check: versions and dates of the files on this
// machine, and the text filters that turn them into comparable numbers.
#include <string>

namespace kova::catalog {

// Date shown for a local copy that does not exist.
inline const std::string kDataAusente = "01/01/1900 00:00";

// "a.b.c.d" from the file's version resource; "0" when the file is missing,
// has none or cannot be read.
std::string VersaoArquivo(const std::string& caminho);
// The running updater's own version (the project version compiled in).
std::string VersaoAtualizador();
// Last-write local time "DD/MM/YYYY HH:MM" of the file (path trimmed); empty when missing.
std::string DataArquivo(const std::string& caminho);
std::string SoDigitos(const std::string& texto);       // only "0"-"9"
std::string SemSeparadores(const std::string& texto);  // without "-", "." and "/"

// The local file name of a catalog row: a beta build ("beta" + name, any case)
// replaces the file named by the rest.
std::string NomeLocal(const std::string& arquivo);
// The local copy of a catalog row in `pasta` (with separator), its name matched
// without regard to case; empty when there is none.
std::string CopiaLocal(const std::string& pasta, const std::string& arquivo);
// What the check compares with the catalog: the version (catalog VERSAO > 0)
// or the date of the local copy; "0" or kDataAusente when there is none.
std::string ValorLocal(const std::string& pasta, const std::string& arquivo, double versaoCatalogo);

}  // namespace kova::catalog

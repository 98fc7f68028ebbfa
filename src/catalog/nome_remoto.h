#pragma once
// The name under which a catalog file is published and fetched.
#include <string>

namespace kova::catalog {

// From the listed name, trimmed and in lower case: ".exe", ".chm", ".dll" become
// ".zip", ".aff"/".dic" get ".zip" appended. Each rule starts again from the listed
// name and replaces every occurrence; the last matching rule wins. A name that
// matches no rule is fetched under its own name.
std::string NomeRemoto(const std::string& arquivo);

}  // namespace kova::catalog

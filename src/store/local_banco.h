#pragma once
// A database location: a plain path (the embedded engine opens it) or a
// server's host[/port]:path.
#include <string>

namespace kova::store {

struct LocalBanco {
  bool comServidor = false;  // false: a plain path (host and port left empty)
  std::string servidor, porta, caminho;
};
LocalBanco DivideLocal(const std::string& local);

}  // namespace kova::store

#pragma once
// Port of the update store as the download run sees it (the Firebird module implements it).
#include <functional>
#include <string>

#include "catalog/registro_catalogo.h"

namespace kova::install {

class PortaBanco {
 public:
  virtual ~PortaBanco() = default;
  // Opens the update store (creating it when needed); afterwards conexaoOK() tells whether it may be written.
  virtual void conexaoTabEXE() = 0;
  virtual bool conexaoOK() const = 0;
  // Releases the store's connection while the updater is idle.
  virtual void desconecta() {}
  // Stores one file; `caminhoArq` is the full path in the suite folder, `arquivo` the catalog name
  // (without "beta"). False when nothing was written.
  virtual bool salvaNoBancoEXE(const std::string& caminhoArq, const std::string& arquivo,
                               const catalog::RegistroCatalogo& registro) = 0;
  // Why the last salvaNoBancoEXE left a row it should have written unstored
  // (a refused row, a file that could not be read); empty otherwise.
  virtual std::string falhaGravacao() const { return ""; }
};

// A catalog row the store step could not write: its name and why.
struct FalhaArmazenamento {
  std::string arquivo, motivo;
};

// True for a catalog row the store loop must pass over (its name may not be
// used as a path); the caller reports it. The row keeps its number in the loop.
using IgnoraRegistro = std::function<bool(const catalog::RegistroCatalogo&)>;

// What runs until the store is configured: never connected.
class BancoDesligado : public PortaBanco {
 public:
  void conexaoTabEXE() override {}
  bool conexaoOK() const override { return false; }
  bool salvaNoBancoEXE(const std::string&, const std::string&, const catalog::RegistroCatalogo&) override {
    return false;
  }
};

}  // namespace kova::install

#pragma once
// Clock port: local date and time now. Tests set it.
#include "platform/data_hora.h"

namespace kova::platform {

class Relogio {
 public:
  virtual ~Relogio() = default;
  virtual DataHora agora() const = 0;
};

// The system clock in local time.
class RelogioSistema : public Relogio {
 public:
  DataHora agora() const override;
};

// A clock that says what it was told.
class RelogioFixo : public Relogio {
 public:
  explicit RelogioFixo(DataHora d = {}) : d_(d) {}
  DataHora agora() const override { return d_; }
  void define(DataHora d) { d_ = d; }

 private:
  DataHora d_;
};

// Local calendar time of a POSIX time value, and back (milliseconds dropped).
DataHora DataHoraLocal(long long segundosDesde1970, int milissegundos = 0);
long long SegundosLocais(const DataHora& d);

}  // namespace kova::platform

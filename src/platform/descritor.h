#pragma once
// A file descriptor closed when it goes.
#include <unistd.h>

namespace kova::platform {

class Descritor {
 public:
  explicit Descritor(int fd = -1) : fd_(fd) {}
  ~Descritor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descritor(Descritor&& o) noexcept : fd_(o.solta()) {}
  Descritor& operator=(Descritor&& o) noexcept {
    if (this != &o) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = o.solta();
    }
    return *this;
  }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  int get() const { return fd_; }
  bool valido() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int solta() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  int fecha() {
    int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

}  // namespace kova::platform

#pragma once
// What the Windows implementations share: UTF-8 <-> UTF-16 at every Win32
// call, handles closed when they go, system error texts.
// winsock2.h before windows.h, and windows.h before the rest.
// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <windows.h>
#include <aclapi.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <iphlpapi.h>
#include <sddl.h>
#include <tlhelp32.h>
#include <ws2tcpip.h>
// clang-format on

#include <cstdint>
#include <string>
#include <string_view>

namespace kova::platform::windows {

std::wstring Largo(std::string_view utf8);
std::string Estreito(std::wstring_view utf16);
// The system's text for a GetLastError() code, in UTF-8.
std::string TextoErro(DWORD erro);

// The SID of the account running this process, as a string (S-1-5-21-...);
// raises errors::Erro when the process token cannot be read.
std::wstring ContaDoProcesso();

// A name Windows takes as it is written: no separator, drive or stream mark,
// wildcard or control character, no trailing dot or blank (which Windows drops)
// and no device name (CON, NUL, COM1...), with or without an extension.
bool NomeAceito(std::string_view nome);

// A kernel handle closed when it goes.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { Fecha(); }
  Handle(Handle&& o) noexcept : h_(o.Solta()) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      Fecha();
      h_ = o.Solta();
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valido() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE Solta() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }
  void Fecha() {
    if (valido()) ::CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

// A handle as a C runtime descriptor (the ports' int descriptors), which then
// owns it; -1 when it cannot be wrapped (the handle is closed).
int ParaDescritor(HANDLE h, int flags);
HANDLE DoDescritor(int fd);

// Seconds since 1970 of a FILETIME, and back.
std::int64_t SegundosDe(const FILETIME& t, int* milissegundos = nullptr);
FILETIME FileTimeDe(std::int64_t segundos, long nanos);

}  // namespace kova::platform::windows

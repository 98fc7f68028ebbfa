#pragma once
// Reader of the version resource (VS_FIXEDFILEINFO) of a Windows PE file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace kova::platform {

struct VersaoPE {
  std::uint32_t ms = 0;       // dwFileVersionMS
  std::uint32_t ls = 0;       // dwFileVersionLS
  std::string texto() const;  // "a.b.c.d"
};

// Never reads out of bounds, never throws: empty on any failure.
std::optional<VersaoPE> LeVersaoPE(std::span<const std::uint8_t> dados);
std::optional<VersaoPE> LeVersaoPE(const std::filesystem::path& arquivo);

}  // namespace kova::platform

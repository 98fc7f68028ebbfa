/*
 * Finds the file version in a PE image's version resource, from a byte span or a file. Both entry
 * points wrap their source in a Fonte, and LeVersao reads only through it via Leitor. LeVersao
 * parses the headers into an Imagem, maps RVAs to file offsets, walks the resource tree (type,
 * then first name, then first language) and checks the VS_VERSIONINFO block. Any read that falls
 * short, or any mismatch, ends the walk with an empty result.
 */
#include "platform/versao_pe.h"

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace kova::platform {

namespace {

// Reads n bytes at an offset; false when they are not all there.
using Fonte = std::function<bool(std::uint64_t offset, void* destino, std::size_t n)>;

constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kAssinaturaFixa = 0xFEEF04BD;
constexpr std::size_t kMaxEntradas = 4096;  // a directory with more is hostile

// Little-endian integers through the Fonte; a short read gives nullopt, so each caller's check
// fails instead of using partial bytes.
class Leitor {
 public:
  explicit Leitor(Fonte f) : f_(std::move(f)) {}

  std::optional<std::uint16_t> u16(std::uint64_t off) const {
    std::uint8_t b[2];
    if (!f_(off, b, 2)) return std::nullopt;
    // Example: bytes 4D 5A give 0x5A4D, the "MZ" tested in LeCabecalhos.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::optional<std::uint32_t> u32(std::uint64_t off) const {
    std::uint8_t b[4];
    if (!f_(off, b, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }

 private:
  Fonte f_;
};

struct Secao {
  // Section start RVA, virtual size, raw data size and raw data file offset.
  std::uint32_t va = 0, tamanhoVirtual = 0, tamanhoBruto = 0, offsetBruto = 0;
};

struct Imagem {
  std::vector<Secao> secoes;
  std::uint32_t rvaRecursos = 0;
};

// File offset of an RVA inside a section's raw data.
std::optional<std::uint64_t> OffsetDoRva(const Imagem& img, std::uint32_t rva) {
  for (const auto& s : img.secoes) {
    std::uint64_t inicio = s.va;
    // The range spans the larger size, so an RVA in a section's virtual-only tail is caught here
    // and rejected rather than matched against a later section. Example: va 0x1000, virtual
    // 0x2000, raw 0x800: RVA 0x1900 gives delta 0x900, which is not raw data, so nullopt; RVA
    // 0x1100 gives offsetBruto + 0x100.
    std::uint64_t fim = inicio + std::max(s.tamanhoVirtual, s.tamanhoBruto);
    if (rva >= inicio && rva < fim) {
      std::uint64_t delta = rva - inicio;
      if (delta >= s.tamanhoBruto) return std::nullopt;
      return static_cast<std::uint64_t>(s.offsetBruto) + delta;
    }
  }
  return std::nullopt;
}

std::optional<Imagem> LeCabecalhos(const Leitor& l) {
  if (l.u16(0) != 0x5A4D) return std::nullopt;  // "MZ"
  auto pe = l.u32(0x3C);
  if (!pe || l.u32(*pe) != 0x00004550) return std::nullopt;  // "PE\0\0"
  // The COFF header follows the 4-byte signature: section count at +2, optional header size at
  // +16, and the optional header at +20.
  std::uint64_t coff = *pe + 4ull;
  auto nSecoes = l.u16(coff + 2);
  auto tamOpcional = l.u16(coff + 16);
  std::uint64_t opcional = coff + 20;
  auto magic = l.u16(opcional);
  if (!nSecoes || !tamOpcional || !magic) return std::nullopt;
  std::uint64_t dirs;
  // Data directories start at 96 in PE32 and 112 in PE32+. The directory count is the dword just
  // before them.
  if (*magic == 0x10B) {
    dirs = 96;
  } else if (*magic == 0x20B) {
    dirs = 112;
  } else {
    return std::nullopt;
  }
  auto nDirs = l.u32(opcional + dirs - 4);
  // Resources are directory 2, so at least 3 directories, and their 24 bytes, must lie inside the
  // optional header.
  if (!nDirs || *nDirs < 3 || dirs + 3 * 8 > *tamOpcional) return std::nullopt;
  Imagem img;
  auto rva = l.u32(opcional + dirs + 2 * 8);
  if (!rva || *rva == 0) return std::nullopt;
  img.rvaRecursos = *rva;
  // The section table follows the optional header in 40-byte entries.
  std::uint64_t tabela = opcional + *tamOpcional;
  for (std::uint16_t i = 0; i < *nSecoes; ++i) {
    std::uint64_t s = tabela + i * 40ull;
    auto vs = l.u32(s + 8), va = l.u32(s + 12), tb = l.u32(s + 16), ob = l.u32(s + 20);
    if (!vs || !va || !tb || !ob) return std::nullopt;
    img.secoes.push_back({*va, *vs, *tb, *ob});
  }
  return img;
}

// Offset (inside the resource section) of the first entry of a directory whose
// id matches, or the first entry at all when `id` is empty. Returns the entry's
// OffsetToData field.
std::optional<std::uint32_t> Entrada(const Leitor& l, std::uint64_t base, std::uint32_t dir,
                                     std::optional<std::uint32_t> id) {
  // The named-entry count is at +12 and the id count at +14. The 8-byte entries start at +16.
  auto nomeados = l.u16(base + dir + 12), ids = l.u16(base + dir + 14);
  if (!nomeados || !ids) return std::nullopt;
  std::size_t total = static_cast<std::size_t>(*nomeados) + *ids;
  // Both counts can reach 65535 each; the cap bounds the loop.
  for (std::size_t i = 0; i < std::min(total, kMaxEntradas); ++i) {
    std::uint64_t e = base + dir + 16 + i * 8ull;
    auto nome = l.u32(e), dados = l.u32(e + 4);
    if (!nome || !dados) return std::nullopt;
    // A set high bit marks a named entry, which never matches an id.
    if (!id || (!(*nome & 0x80000000u) && *nome == *id)) return *dados;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> Subdiretorio(std::optional<std::uint32_t> entrada) {
  // A set high bit marks a subdirectory, and the rest is its offset in the section. Example:
  // 0x80000018 gives 0x18.
  if (!entrada || !(*entrada & 0x80000000u)) return std::nullopt;
  return *entrada & 0x7FFFFFFFu;
}

std::optional<VersaoPE> LeVersao(const Fonte& fonte) {
  Leitor l(fonte);
  auto img = LeCabecalhos(l);
  if (!img) return std::nullopt;
  auto base = OffsetDoRva(*img, img->rvaRecursos);
  if (!base) return std::nullopt;
  // type RT_VERSION -> first name -> first language -> data entry
  auto tipo = Subdiretorio(Entrada(l, *base, 0, kRtVersion));
  if (!tipo) return std::nullopt;
  auto nome = Subdiretorio(Entrada(l, *base, *tipo, std::nullopt));
  if (!nome) return std::nullopt;
  auto dadosEntrada = Entrada(l, *base, *nome, std::nullopt);
  // The language level must lead to a data entry (high bit clear), which holds the data's RVA and
  // then its size.
  if (!dadosEntrada || (*dadosEntrada & 0x80000000u)) return std::nullopt;
  auto rvaDados = l.u32(*base + *dadosEntrada), tamDados = l.u32(*base + *dadosEntrada + 4);
  if (!rvaDados || !tamDados) return std::nullopt;
  auto dados = OffsetDoRva(*img, *rvaDados);
  // VS_VERSIONINFO: wLength, wValueLength, wType, L"VS_VERSION_INFO\0", padding, VS_FIXEDFILEINFO
  constexpr std::uint32_t kFixo = 40, kTamFixo = 52;
  if (!dados || *tamDados < kFixo + kTamFixo) return std::nullopt;
  auto valor = l.u16(*dados + 2);
  if (!valor || *valor < kTamFixo) return std::nullopt;
  static const char kChave[] = "VS_VERSION_INFO";
  // sizeof counts the terminator, so the wide null after the key is checked too.
  for (std::size_t i = 0; i < sizeof kChave; ++i)
    if (l.u16(*dados + 6 + 2 * i) != static_cast<std::uint16_t>(kChave[i])) return std::nullopt;
  if (l.u32(*dados + kFixo) != kAssinaturaFixa) return std::nullopt;
  // The version's high and low dwords sit 8 and 12 bytes into the fixed info.
  auto ms = l.u32(*dados + kFixo + 8), ls = l.u32(*dados + kFixo + 12);
  // Reading the last dword, at 40 + 48, proves all 52 bytes are present.
  if (!ms || !ls || !l.u32(*dados + kFixo + kTamFixo - 4)) return std::nullopt;  // the whole block is there
  return VersaoPE{*ms, *ls};
}

#ifdef _WIN32
// The file through the C++ library, which opens its wide path.
class Arquivo {
 public:
  explicit Arquivo(const std::filesystem::path& p) : f_(p, std::ios::binary) {}
  bool aberto() const { return f_.is_open(); }
  bool le(std::uint64_t off, void* destino, std::size_t n) const {
    // Larger offsets do not fit a streamoff.
    if (off > static_cast<std::uint64_t>(INT64_MAX)) return false;
    // Clears the eof or fail state left by an earlier short read, so this seek and read can work.
    f_.clear();
    f_.seekg(static_cast<std::streamoff>(off));
    f_.read(static_cast<char*>(destino), static_cast<std::streamsize>(n));
    return f_.gcount() == static_cast<std::streamsize>(n);
  }

 private:
  mutable std::ifstream f_;
};
#else
class Arquivo {
 public:
  explicit Arquivo(const std::filesystem::path& p) : fd_(::open(p.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~Arquivo() {
    if (fd_ >= 0) ::close(fd_);
  }
  Arquivo(const Arquivo&) = delete;
  Arquivo& operator=(const Arquivo&) = delete;
  bool aberto() const { return fd_ >= 0; }
  bool le(std::uint64_t off, void* destino, std::size_t n) const {
    auto* p = static_cast<char*>(destino);
    // pread may return fewer bytes: the loop advances and retries after EINTR. End of file (0) or
    // an error fails the read.
    while (n > 0) {
      if (off > static_cast<std::uint64_t>(INT64_MAX)) return false;
      ssize_t r = ::pread(fd_, p, n, static_cast<off_t>(off));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      p += r, off += static_cast<std::uint64_t>(r), n -= static_cast<std::size_t>(r);
    }
    return true;
  }

 private:
  int fd_;
};
#endif

}  // namespace

std::string VersaoPE::texto() const {
  return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
         std::to_string(ls & 0xFFFF);
}

std::optional<VersaoPE> LeVersaoPE(std::span<const std::uint8_t> dados) {
  return LeVersao([dados](std::uint64_t off, void* destino, std::size_t n) {
    // Written as n > size - off so that off + n cannot wrap.
    if (off > dados.size() || n > dados.size() - off) return false;
    std::memcpy(destino, dados.data() + off, n);
    return true;
  });
}

std::optional<VersaoPE> LeVersaoPE(const std::filesystem::path& arquivo) {
  Arquivo a(arquivo);
  if (!a.aberto()) return std::nullopt;
  // The lambda holds a by reference, which is valid because LeVersao returns before a is
  // destroyed.
  return LeVersao([&a](std::uint64_t off, void* destino, std::size_t n) { return a.le(off, destino, n); });
}

}  // namespace kova::platform

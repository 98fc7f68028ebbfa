/*
 * Builds a minimal PE image in memory. Bytes is a growable little-endian buffer that fills any gap
 * it writes past with zeros. SecaoRecursos lays out the version resource, and Cabecalhos writes
 * the headers sized from it. GeraPE places that section at file offset 0x200, right after the
 * headers, then pads. VersaoDeTexto parses dotted text into the version.
 */
#include "pe/gera_pe.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "errors/erro.h"

namespace kova::ferramentas {

namespace {

constexpr std::uint32_t kOffsetPE = 0x80;
constexpr std::uint32_t kAlinhamentoArquivo = 0x200;
constexpr std::uint32_t kAlinhamentoSecao = 0x1000;
constexpr std::uint32_t kRvaRecursos = 0x1000;

class Bytes {
 public:
  // Every wider write comes down to this byte write, so writing past the end grows the buffer with
  // zeros and fields can be set in any order.
  void u8(std::size_t off, std::uint8_t v) {
    garante(off + 1);
    b_[off] = static_cast<char>(v);
  }
  void u16(std::size_t off, std::uint16_t v) {
    u8(off, v & 0xFF);
    u8(off + 1, v >> 8);
  }
  void u32(std::size_t off, std::uint32_t v) {
    u16(off, v & 0xFFFF);
    u16(off + 2, v >> 16);
  }
  void u64(std::size_t off, std::uint64_t v) {
    u32(off, static_cast<std::uint32_t>(v));
    u32(off + 4, static_cast<std::uint32_t>(v >> 32));
  }
  void texto(std::size_t off, const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) u8(off + i, static_cast<std::uint8_t>(s[i]));
  }
  void garante(std::size_t n) {
    if (b_.size() < n) b_.resize(n, '\0');
  }
  std::size_t tamanho() const { return b_.size(); }
  std::string& dados() { return b_; }

 private:
  std::string b_;
};

// Rounds v up to a multiple of a: Alinha(180, 0x200) is 0x200, and Alinha(0, a) is 0.
std::uint32_t Alinha(std::uint32_t v, std::uint32_t a) { return (v + a - 1) / a * a; }

// Resource tree: RT_VERSION / id 1 / language pt-BR -> VS_VERSIONINFO.
Bytes SecaoRecursos(const platform::VersaoPE& v) {
  Bytes r;
  // Each table is a 16-byte header whose id-entry count sits at offset 14, followed by one 8-byte
  // entry, so the tables lie 0x18 apart. The high bit on the target marks a subtable rather than a
  // data entry.
  auto diretorio = [&r](std::size_t off, std::uint32_t id, std::uint32_t destino) {
    r.u16(off + 14, 1);  // one id entry
    r.u32(off + 16, id);
    r.u32(off + 20, destino);
  };
  diretorio(0x00, 16, 0x80000000u | 0x18);
  diretorio(0x18, 1, 0x80000000u | 0x30);
  diretorio(0x30, 0x0416, 0x48);
  // The block follows the 16-byte data entry at 0x48, so 0x58 + 92 makes the whole section 180
  // bytes.
  constexpr std::uint32_t kInfo = 0x58, kTamInfo = 92;
  r.u32(0x48, kRvaRecursos + kInfo);  // data entry: RVA, size, code page
  r.u32(0x4C, kTamInfo);
  r.u32(0x50, 1252);
  r.u16(kInfo, kTamInfo);  // wLength
  r.u16(kInfo + 2, 52);    // wValueLength: VS_FIXEDFILEINFO
  r.u16(kInfo + 4, 0);     // binary
  const std::string chave = "VS_VERSION_INFO";
  // The key is written as UTF-16 with zero high bytes: 15 characters fill 30 bytes from kInfo + 6.
  // The terminator and padding stay zero, so the fixed info starts on a 4-byte boundary at kInfo +
  // 40.
  for (std::size_t i = 0; i < chave.size(); ++i) r.u16(kInfo + 6 + 2 * i, static_cast<std::uint8_t>(chave[i]));
  const std::size_t f = kInfo + 40;
  r.u32(f, 0xFEEF04BD);
  r.u32(f + 4, 0x00010000);
  r.u32(f + 8, v.ms);
  r.u32(f + 12, v.ls);
  r.u32(f + 16, v.ms);  // product version
  r.u32(f + 20, v.ls);
  r.u32(f + 24, 0x3F);
  r.u32(f + 32, 0x00040004);  // VOS_NT_WINDOWS32
  r.u32(f + 36, 1);           // VFT_APP
  r.garante(kInfo + kTamInfo);
  return r;
}

// With tamRecursos 0, no section or resource directory is written and the section count is 0. For
// the 180-byte section, the raw size is 0x200 and SizeOfImage is 0x1000 + 0x1000 = 0x2000.
void Cabecalhos(Bytes& pe, bool pe32plus, std::uint32_t tamRecursos) {
  pe.texto(0, "MZ");
  pe.u32(0x3C, kOffsetPE);
  pe.texto(0x40, "Este programa requer Windows.\r\n$");
  pe.texto(kOffsetPE, std::string("PE\0\0", 4));
  const std::size_t coff = kOffsetPE + 4, opc = coff + 20;
  const std::uint16_t tamOpcional = pe32plus ? 240 : 224;
  const std::uint16_t nSecoes = tamRecursos ? 1 : 0;
  pe.u16(coff, pe32plus ? 0x8664 : 0x014C);
  pe.u16(coff + 2, nSecoes);
  pe.u16(coff + 16, tamOpcional);
  pe.u16(coff + 18, pe32plus ? 0x0022 : 0x0102);  // executable, 32-bit or large-address aware
  pe.u16(opc, pe32plus ? 0x20B : 0x10B);
  pe.u8(opc + 2, 14);
  pe.u32(opc + 8, Alinha(tamRecursos, kAlinhamentoArquivo));  // initialized data
  if (pe32plus) {
    pe.u64(opc + 24, 0x140000000ull);
  } else {
    pe.u32(opc + 28, 0x400000);
  }
  pe.u32(opc + 32, kAlinhamentoSecao);
  pe.u32(opc + 36, kAlinhamentoArquivo);
  pe.u16(opc + 40, 6);
  pe.u16(opc + 48, 6);
  pe.u32(opc + 56, kRvaRecursos + Alinha(tamRecursos, kAlinhamentoSecao));  // SizeOfImage
  pe.u32(opc + 60, kAlinhamentoArquivo);                                    // SizeOfHeaders
  pe.u16(opc + 68, 2);                                                      // GUI
  // The data directories follow the optional header's fixed part, which is 96 bytes in PE32 and
  // 112 in PE32+. Their count of 16 sits just before them, and the resource entry is at +16.
  const std::size_t dirs = opc + (pe32plus ? 112 : 96);
  pe.u32(dirs - 4, 16);
  if (tamRecursos) {
    pe.u32(dirs + 16, kRvaRecursos);
    pe.u32(dirs + 20, tamRecursos);
    const std::size_t s = opc + tamOpcional;
    pe.texto(s, ".rsrc");
    pe.u32(s + 8, tamRecursos);
    pe.u32(s + 12, kRvaRecursos);
    pe.u32(s + 16, Alinha(tamRecursos, kAlinhamentoArquivo));
    pe.u32(s + 20, kAlinhamentoArquivo);
    pe.u32(s + 36, 0x40000040);  // initialized data, readable
  }
  // The headers fill exactly the first 0x200 bytes, matching SizeOfHeaders and the section's raw
  // data offset.
  pe.garante(kAlinhamentoArquivo);
}

}  // namespace

std::string GeraPE(std::optional<platform::VersaoPE> versao, bool pe32plus, std::size_t tamanhoMinimo) {
  Bytes pe;
  if (versao) {
    Bytes r = SecaoRecursos(*versao);
    const auto tam = static_cast<std::uint32_t>(r.tamanho());
    Cabecalhos(pe, pe32plus, tam);
    pe.texto(kAlinhamentoArquivo, r.dados());
    pe.garante(kAlinhamentoArquivo + Alinha(tam, kAlinhamentoArquivo));
  } else {
    Cabecalhos(pe, pe32plus, 0);
  }
  pe.garante(tamanhoMinimo);
  return std::move(pe.dados());
}

void GravaPE(const std::filesystem::path& arquivo, std::optional<platform::VersaoPE> versao, bool pe32plus,
             std::size_t tamanhoMinimo) {
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  f << GeraPE(versao, pe32plus, tamanhoMinimo);
  f.close();
  // The stream is checked after close, so a failed open and a failed flush both raise the error.
  if (!f) throw errors::Erro("Não foi possível gravar o arquivo " + arquivo.string());
}

std::optional<platform::VersaoPE> VersaoDeTexto(const std::string& texto) {
  std::vector<std::uint32_t> partes;
  std::istringstream in(texto);
  std::string parte;
  while (std::getline(in, parte, '.')) {
    // Allowing at most five digits keeps stoul from overflowing; a value such as 70000 gets
    // through here and is rejected below.
    if (parte.empty() || parte.size() > 5 || parte.find_first_not_of("0123456789") != std::string::npos) return {};
    partes.push_back(static_cast<std::uint32_t>(std::stoul(parte)));
    if (partes.back() > 0xFFFF) return {};
  }
  if (partes.size() != 4 || texto.back() == '.') return {};
  return platform::VersaoPE{(partes[0] << 16) | partes[1], (partes[2] << 16) | partes[3]};
}

}  // namespace kova::ferramentas

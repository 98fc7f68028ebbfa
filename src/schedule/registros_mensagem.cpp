/*
 * Builds and reads the fixed-size message records as short text fields at fixed offsets. The plain
 * server query writes its two fields directly through Escreve and Le. Each enciphered record is
 * described once as a Layout of field and member-pointer pairs, which MontaCifrado and LeCifrado
 * walk to fill or read the struct, so a record's build and read functions cannot disagree. A field
 * takes offset + 1 + n bytes, so the next contiguous field starts there: 0 + 1 + 120 gives 121.
 */
#include "schedule/registros_mensagem.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "platform/codificacao.h"

namespace kova::schedule {

namespace {

// `offset` is the length byte; `n` is how many text bytes follow it.
struct Campo {
  std::size_t offset;
  std::size_t n;
};

// Server query (plain texts; byte 0 and the last field stay zero).
constexpr Campo kPrograma{1, 30}, kVersao{32, 20};

// Enciphered records: where each member of the struct goes.
template <class R>
using Layout = std::initializer_list<std::pair<Campo, std::string R::*>>;

// The token ends at byte 241, so 242 bytes hold both fields, matching kTamanhoPedidoAutorizacao.
constexpr Layout<PedidoAutorizacao> kLayoutPedidoAutorizacao = {
    {{0, 120}, &PedidoAutorizacao::handle},
    {{121, 120}, &PedidoAutorizacao::token},
};
// The identity texts around these fields are never filled by this system.
constexpr Layout<RespostaAutorizacao> kLayoutRespostaAutorizacao = {
    {{726, 120}, &RespostaAutorizacao::token},
    {{847, 120}, &RespostaAutorizacao::ativado},
    {{968, 120}, &RespostaAutorizacao::status},
};
// The three fields end at byte 302, filling the 303 bytes of kTamanhoPedidoModulo.
constexpr Layout<PedidoModulo> kLayoutPedidoModulo = {
    {{0, 100}, &PedidoModulo::handle},
    {{101, 100}, &PedidoModulo::token},
    {{202, 100}, &PedidoModulo::codigo},
};
// These fields are not contiguous; the bytes between them are never written here.
constexpr Layout<RespostaModulo> kLayoutRespostaModulo = {
    {{646, 100}, &RespostaModulo::token},
    {{747, 10}, &RespostaModulo::status},
    {{859, 30}, &RespostaModulo::permissao},
};

// Returns at most n bytes after the length byte, clipped to the record's end; a field whose offset
// lies beyond the record reads as empty.
std::string_view BytesCurtos(std::string_view registro, std::size_t offset, std::size_t n) {
  if (offset >= registro.size()) return {};
  // The cast keeps length bytes from 128 to 255 from turning negative.
  const std::size_t tamanho = std::min<std::size_t>(static_cast<unsigned char>(registro[offset]), n);
  return registro.substr(offset + 1, std::min(tamanho, registro.size() - offset - 1));
}

void Escreve(std::string& r, Campo c, const std::string& texto) { EscreveTextoCurto(r, c.offset, c.n, texto); }
std::string Le(std::string_view r, Campo c) { return LeTextoCurto(r, c.offset, c.n); }

template <class R>
std::string MontaCifrado(const TEvCriptografa& cifra, std::size_t tamanho, Layout<R> layout, const R& valores) {
  // Starting from zeros leaves every byte outside the layout zero.
  std::string r(tamanho, '\0');
  // The hexadecimal text is cut to the field's n bytes by EscreveTextoCurto.
  for (const auto& [campo, membro] : layout) Escreve(r, campo, cifra.TextoParaCriptoHex(valores.*membro));
  return r;
}

// Hexadecimal digits: the bytes as they are, no code page.
template <class R>
R LeCifrado(const TEvCriptografa& cifra, Layout<R> layout, std::string_view r) {
  R valores;
  for (const auto& [campo, membro] : layout)
    valores.*membro = cifra.CriptoHexParaTexto(std::string(BytesCurtos(r, campo.offset, campo.n)));
  return valores;
}

}  // namespace

void EscreveTextoCurto(std::string& registro, std::size_t offset, std::size_t n, const std::string& texto) {
  // Grows a short record so that the whole field fits.
  if (registro.size() < offset + 1 + n) registro.resize(offset + 1 + n, '\0');
  std::string bytes = platform::Utf8ParaWin1252(texto);
  // The length must fit both the field and its single length byte.
  bytes.resize(std::min(bytes.size(), std::min<std::size_t>(n, 255)));
  registro[offset] = static_cast<char>(bytes.size());
  // Clears the whole field first, so the bytes after a shorter new text are zero.
  std::fill_n(registro.begin() + static_cast<std::ptrdiff_t>(offset + 1), n, '\0');
  std::copy(bytes.begin(), bytes.end(), registro.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

std::string LeTextoCurto(std::string_view registro, std::size_t offset, std::size_t n) {
  return platform::Win1252ParaUtf8(BytesCurtos(registro, offset, n));
}

std::string MontaConsultaServidor(const ConsultaServidor& c) {
  std::string r(kTamanhoConsultaServidor, '\0');
  Escreve(r, kPrograma, c.programa);
  Escreve(r, kVersao, c.versao);
  return r;
}

ConsultaServidor LeConsultaServidor(std::string_view r) { return {Le(r, kPrograma), Le(r, kVersao)}; }

std::string MontaPedidoAutorizacao(const TEvCriptografa& cifra, const PedidoAutorizacao& p) {
  return MontaCifrado(cifra, kTamanhoPedidoAutorizacao, kLayoutPedidoAutorizacao, p);
}

std::optional<PedidoAutorizacao> LePedidoAutorizacao(const TEvCriptografa& cifra, std::string_view r) {
  // Unlike the other readers, a request shorter than its layout is refused instead of read with
  // empty fields.
  if (r.size() < kTamanhoPedidoAutorizacao) return std::nullopt;
  return LeCifrado(cifra, kLayoutPedidoAutorizacao, r);
}

std::string MontaRespostaAutorizacao(const TEvCriptografa& cifra, const RespostaAutorizacao& a) {
  return MontaCifrado(cifra, kTamanhoRespostaAutorizacao, kLayoutRespostaAutorizacao, a);
}

RespostaAutorizacao LeRespostaAutorizacao(const TEvCriptografa& cifra, std::string_view r) {
  return LeCifrado(cifra, kLayoutRespostaAutorizacao, r);
}

std::string MontaPedidoModulo(const TEvCriptografa& cifra, const PedidoModulo& p) {
  return MontaCifrado(cifra, kTamanhoPedidoModulo, kLayoutPedidoModulo, p);
}

PedidoModulo LePedidoModulo(const TEvCriptografa& cifra, std::string_view r) {
  return LeCifrado(cifra, kLayoutPedidoModulo, r);
}

std::string MontaRespostaModulo(const TEvCriptografa& cifra, const RespostaModulo& a) {
  return MontaCifrado(cifra, kTamanhoRespostaModulo, kLayoutRespostaModulo, a);
}

RespostaModulo LeRespostaModulo(const TEvCriptografa& cifra, std::string_view r) {
  return LeCifrado(cifra, kLayoutRespostaModulo, r);
}

}  // namespace kova::schedule

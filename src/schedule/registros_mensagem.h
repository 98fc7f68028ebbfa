#pragma once
// The WM_COPYDATA records exchanged with the suite's programs. Every field is a
// short text[N]: one length byte, then N bytes of Windows-1252, zeros after
// the text. Enciphered fields hold the CriptoHex form made with the
// CripAutentica key. Each record is built and read by one function pair, and a
// record shorter than its layout reads its missing fields as empty.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "schedule/criptografa.h"

namespace kova::schedule {

// A longer text is cut to n bytes.
void EscreveTextoCurto(std::string& registro, std::size_t offset, std::size_t n, const std::string& texto);
// A length byte above n counts as n.
std::string LeTextoCurto(std::string_view registro, std::size_t offset, std::size_t n);

inline constexpr std::size_t kTamanhoConsultaServidor = 114;
inline constexpr std::size_t kTamanhoPedidoAutorizacao = 242;
inline constexpr std::size_t kTamanhoRespostaAutorizacao = 2320;
inline constexpr std::size_t kTamanhoPedidoModulo = 303;
inline constexpr std::size_t kTamanhoRespostaModulo = 1003;

// The updater asks the server program how many users are connected.
struct ConsultaServidor {
  std::string programa;  // "Atualizador"
  std::string versao;
  bool operator==(const ConsultaServidor&) const = default;
};
std::string MontaConsultaServidor(const ConsultaServidor& c);
ConsultaServidor LeConsultaServidor(std::string_view registro);

// A program started by the updater asks for authorization (texts deciphered).
struct PedidoAutorizacao {
  std::string handle;  // the requester's window, decimal text
  std::string token;   // handshake text + that handle
  bool operator==(const PedidoAutorizacao&) const = default;
};
std::string MontaPedidoAutorizacao(const TEvCriptografa& cifra, const PedidoAutorizacao& p);
// Empty for a request shorter than its two fields.
std::optional<PedidoAutorizacao> LePedidoAutorizacao(const TEvCriptografa& cifra, std::string_view registro);

// The updater's answer: the token and its status, or "NAO_ATIVADO" and "F".
struct RespostaAutorizacao {
  std::string token;    // offset 726
  std::string ativado;  // offset 847
  std::string status;   // offset 968
  bool operator==(const RespostaAutorizacao&) const = default;
};
std::string MontaRespostaAutorizacao(const TEvCriptografa& cifra, const RespostaAutorizacao& r);
RespostaAutorizacao LeRespostaAutorizacao(const TEvCriptografa& cifra, std::string_view registro);

// The updater asks the suite's main module whether it may start.
struct PedidoModulo {
  std::string handle;  // the TfrmQTSModulo window, decimal text
  std::string token;
  std::string codigo;  // CodigoModulo of the running executable
  bool operator==(const PedidoModulo&) const = default;
};
std::string MontaPedidoModulo(const TEvCriptografa& cifra, const PedidoModulo& p);
PedidoModulo LePedidoModulo(const TEvCriptografa& cifra, std::string_view registro);

// The main module's answer (only the fields the updater reads).
struct RespostaModulo {
  std::string token;      // echo of the token sent, offset 646
  std::string status;     // "T" / "F", offset 747
  std::string permissao;  // "T" when the user may use the module, offset 859
  bool operator==(const RespostaModulo&) const = default;
};
std::string MontaRespostaModulo(const TEvCriptografa& cifra, const RespostaModulo& r);
RespostaModulo LeRespostaModulo(const TEvCriptografa& cifra, std::string_view registro);

}  // namespace kova::schedule

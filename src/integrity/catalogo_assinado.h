#pragma once
// The signed catalog: "VERSAO.SIG" beside "VERSAO.XML" in "versao.zip", and the
// checks an installation with a pinned public key applies before accepting it.
//
//   KOVA-CATALOGO-ASSINADO 1
//   SERIE 1765670000
//   VALIDADE 2027-01-12T22:33:20Z
//   SHA256 <64 hex digits of VERSAO.XML>
//   ASSINATURA <base64 Ed25519 signature of the four lines above, bytes as written>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kova::integrity {

inline const std::string kArquivoAssinatura = "VERSAO.SIG";
inline const std::string kFormatoAssinatura = "KOVA-CATALOGO-ASSINADO 1";

struct DadosAssinatura {
  long long serie = 0;     // strictly increasing per publication
  long long validade = 0;  // seconds since 1970, UTC
  std::string sha256;      // of VERSAO.XML
};

std::string GeraAssinatura(const DadosAssinatura& d, const std::string& chaveSecreta);

// Which check refused a catalog.
enum class Recusa {
  Nenhuma,
  ChaveInvalida,
  SemAssinatura,
  FormatoInvalido,
  AssinaturaInvalida,
  ResumoDiferente,
  SerieAntiga,
  Vencido
};

struct ConferenciaCatalogo {
  Recusa recusa = Recusa::Nenhuma;
  DadosAssinatura dados;  // as read, when the format was valid
  bool aceito() const { return recusa == Recusa::Nenhuma; }
};

// `assinatura`: the text of VERSAO.SIG, nullopt when absent. `chavePublica`: as
// written in renovador.ini. Equal serials are accepted (the same catalog again).
ConferenciaCatalogo ConfereCatalogo(const std::optional<std::string>& assinatura, std::string_view xml,
                                    std::string_view chavePublica, long long ultimaSerie, long long agora);
// Portuguese text naming the check that failed.
std::string TextoRecusa(const ConferenciaCatalogo& c, long long ultimaSerie);

// "AAAA-MM-DDTHH:MM:SSZ" and back.
std::string FormataUtc(long long segundos);
std::optional<long long> LeUtc(std::string_view texto);

// renovador.estado beside the program: [CATALOGO] Serie, the last serial accepted.
inline const std::string kArquivoEstado = "renovador.estado";
// 0 when none. A state file that exists but cannot be read (or is a link, a
// folder ...) raises errors::Erro naming it.
long long SerieAceita(const std::filesystem::path& estado);
// Written atomically, readable by its owner only; never lowers the serial on disk.
void GravaSerieAceita(const std::filesystem::path& estado, long long serie);

}  // namespace kova::integrity

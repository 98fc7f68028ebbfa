/*
 * Builds and checks the signature file that goes with the version catalog. It holds "KEY value"
 * lines in a fixed order: the format line, SERIE, VALIDADE, SHA256, and ASSINATURA, whose
 * signature covers every byte before the ASSINATURA line. ConfereCatalogo parses that text,
 * verifies it against the pinned public key and compares the XML's SHA-256. It then rejects series
 * older than the last accepted one and expired signatures. TextoRecusa turns the outcome into a
 * message. The highest accepted series lives in a private state INI, and times are Unix seconds
 * written as UTC ISO text.
 */
#include "integrity/catalogo_assinado.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <vector>

#include "errors/erro.h"
#include "integrity/assinatura.h"
#include "integrity/resumo.h"
#include "platform/escrita_segura.h"
#include "platform/ini_file.h"

namespace kova::integrity {

namespace fs = std::filesystem;
namespace chr = std::chrono;

namespace {

const char* const kMantido = " O catálogo anterior foi mantido.";

// Accepts only a full decimal number, optionally negative. "12a", " 12" and "" all give nullopt.
std::optional<long long> Inteiro(std::string_view s) {
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// "CHAVE valor" lines; the signed part ends where ASSINATURA begins.
struct Lido {
  std::string assinado;
  std::vector<std::pair<std::string, std::string>> campos;
};

// The signed part is the raw text before the first ASSINATURA line, including any '\r'. A file
// converted to CRLF endings therefore no longer matches a signature made over LF text.
Lido Divide(const std::string& texto) {
  Lido l;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t fim = texto.find('\n', i);
    if (fim == std::string::npos) fim = texto.size();
    std::string linha = texto.substr(i, fim - i);
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    const auto esp = linha.find(' ');
    std::string chave = linha.substr(0, esp), valor = esp == std::string::npos ? "" : linha.substr(esp + 1);
    // An empty `assinado` means "not found yet". In a valid file ASSINATURA is never the first
    // line.
    if (chave == "ASSINATURA" && l.assinado.empty()) l.assinado = texto.substr(0, i);
    l.campos.emplace_back(chave, valor);
    i = fim + 1;
  }
  return l;
}

std::optional<DadosAssinatura> Interpreta(const Lido& l, std::string& assinatura) {
  // The format line is rebuilt from key and value with a single space, so it must match
  // kFormatoAssinatura exactly.
  if (l.campos.size() < 5 || l.campos[0].first + " " + l.campos[0].second != kFormatoAssinatura) return std::nullopt;
  const auto& c = l.campos;
  if (c[1].first != "SERIE" || c[2].first != "VALIDADE" || c[3].first != "SHA256" || c[4].first != "ASSINATURA")
    return std::nullopt;
  // After the fifth line, only lines with an empty key are allowed, such as blank lines.
  for (std::size_t k = 5; k < c.size(); ++k)
    if (!c[k].first.empty()) return std::nullopt;
  auto serie = Inteiro(c[1].second);
  auto validade = LeUtc(c[2].second);
  auto sig = DeBase64(c[4].second);
  if (!serie || !validade || !ResumoValido(c[3].second) || !sig) return std::nullopt;
  assinatura = *sig;
  return DadosAssinatura{*serie, *validade, c[3].second};
}

}  // namespace

std::string GeraAssinatura(const DadosAssinatura& d, const std::string& chaveSecreta) {
  // This is byte for byte the text Divide returns as `assinado` for the generated file, so the
  // signature covers exactly these lines.
  const std::string assinado = kFormatoAssinatura + "\nSERIE " + std::to_string(d.serie) + "\nVALIDADE " +
                               FormataUtc(d.validade) + "\nSHA256 " + d.sha256 + "\n";
  return assinado + "ASSINATURA " + ParaBase64(Assina(assinado, chaveSecreta)) + "\n";
}

ConferenciaCatalogo ConfereCatalogo(const std::optional<std::string>& assinatura, std::string_view xml,
                                    std::string_view chavePublica, long long ultimaSerie, long long agora) {
  ConferenciaCatalogo c;
  auto chave = ChavePublicaDeTexto(chavePublica);
  if (!chave) {
    c.recusa = Recusa::ChaveInvalida;
    return c;
  }
  if (!assinatura) {
    c.recusa = Recusa::SemAssinatura;
    return c;
  }
  const Lido l = Divide(*assinatura);
  std::string sig;
  auto dados = Interpreta(l, sig);
  if (!dados) {
    c.recusa = Recusa::FormatoInvalido;
    return c;
  }
  // `dados` is filled before the remaining checks, so TextoRecusa can quote the series or expiry
  // of a rejected catalog.
  c.dados = *dados;
  if (!AssinaturaConfere(l.assinado, sig, *chave))
    c.recusa = Recusa::AssinaturaInvalida;
  else if (Sha256Hex(xml) != dados->sha256)
    c.recusa = Recusa::ResumoDiferente;
  else if (dados->serie < ultimaSerie)
    c.recusa = Recusa::SerieAntiga;
  else if (agora > dados->validade)
    c.recusa = Recusa::Vencido;
  return c;
}

std::string TextoRecusa(const ConferenciaCatalogo& c, long long ultimaSerie) {
  switch (c.recusa) {
    case Recusa::Nenhuma:
      return "";
    case Recusa::ChaveInvalida:
      return std::string(
                 "A chave pública configurada no renovador.ini ([CHAVES] ChavePublica) é inválida; o catálogo "
                 "de versões não pode ser conferido.") +
             kMantido;
    case Recusa::SemAssinatura:
      return std::string(
                 "Catálogo de versões recusado: ele não está assinado (falta o VERSAO.SIG) e esta instalação "
                 "aceita somente catálogos assinados.") +
             kMantido;
    case Recusa::FormatoInvalido:
      return std::string("Catálogo de versões recusado: a assinatura (VERSAO.SIG) está em formato inválido.") +
             kMantido;
    case Recusa::AssinaturaInvalida:
      return std::string(
                 "Catálogo de versões recusado: a assinatura não confere com a chave pública configurada "
                 "(assinado por outra chave ou alterado).") +
             kMantido;
    case Recusa::ResumoDiferente:
      return std::string("Catálogo de versões recusado: o VERSAO.XML recebido é diferente do que foi assinado.") +
             kMantido;
    case Recusa::SerieAntiga:
      return "Catálogo de versões recusado: ele é mais antigo (série " + std::to_string(c.dados.serie) +
             ") que o último aceito nesta instalação (série " + std::to_string(ultimaSerie) + ")." + kMantido;
    case Recusa::Vencido:
      return "Catálogo de versões recusado: a validade da assinatura terminou em " + FormataUtc(c.dados.validade) +
             " (UTC)." + kMantido;
  }
  return "";
}

std::string FormataUtc(long long segundos) {
  // floor, rather than truncation, keeps times before 1970 on the right day. For example, 86399
  // gives "1970-01-01T23:59:59Z".
  const chr::sys_seconds t{chr::seconds{segundos}};
  const auto dia = chr::floor<chr::days>(t);
  const chr::year_month_day ymd{dia};
  const chr::hh_mm_ss hms{t - dia};
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long long>(hms.hours().count()), static_cast<long long>(hms.minutes().count()),
                static_cast<long long>(hms.seconds().count()));
  return buf;
}

std::optional<long long> LeUtc(std::string_view s) {
  // Only the exact 20-character form that FormataUtc writes is accepted.
  if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s[19] != 'Z')
    return std::nullopt;
  auto a = Inteiro(s.substr(0, 4)), m = Inteiro(s.substr(5, 2)), d = Inteiro(s.substr(8, 2));
  auto h = Inteiro(s.substr(11, 2)), mi = Inteiro(s.substr(14, 2)), se = Inteiro(s.substr(17, 2));
  if (!a || !m || !d || !h || !mi || !se || *h > 23 || *mi > 59 || *se > 59) return std::nullopt;
  const chr::year_month_day ymd{chr::year{static_cast<int>(*a)}, chr::month{static_cast<unsigned>(*m)},
                                chr::day{static_cast<unsigned>(*d)}};
  // This rejects impossible dates such as month 13 or 2023-02-30.
  if (!ymd.ok()) return std::nullopt;
  // For example, "1970-01-02T00:00:01Z" gives 86400 + 1 = 86401.
  return chr::sys_days{ymd}.time_since_epoch() / chr::seconds{1} + *h * 3600 + *mi * 60 + *se;
}

// The state file is read strictly: one this account cannot read stops the run
// instead of reading as empty (which would let an older catalog in and drop
// the keys it holds at the next write).
long long SerieAceita(const fs::path& estado) {
  const platform::IniFile ini(estado, platform::kModoPrivado, true);
  // A missing or non-numeric Serie counts as 0, which accepts any series that is not negative.
  return Inteiro(ini.ReadString("CATALOGO", "Serie", "0")).value_or(0);
}

void GravaSerieAceita(const fs::path& estado, long long serie) {
  std::error_code ec;
  // The INI writer keeps the mode of the file it replaces.
  if (!fs::exists(fs::symlink_status(estado, ec))) platform::GravaArquivo(estado, "", platform::kModoPrivado);
  platform::IniFile ini(estado, platform::kModoPrivado, true);
  // Another run may have accepted a later catalog meanwhile.
  if (serie <= Inteiro(ini.ReadString("CATALOGO", "Serie", "0")).value_or(0)) return;
  ini.WriteString("CATALOGO", "Serie", std::to_string(serie));
}

}  // namespace kova::integrity

#include "catalog/pacote_dados.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/codificacao.h"
#include "platform/escrita_segura.h"

namespace kova::catalog {

using platform::DataHora;

namespace {

enum class Campo {
  ARQUIVO,
  DESCRICAO,
  VERSAO,
  VERSAOSTR,
  DATA,
  HORA,
  TAMANHO,
  ESTADO,
  USUARIO,
  DATAHORAUPLOAD,
  SHA256,
  Outro
};

struct DefCampo {
  std::string_view nome;
  Campo campo;
  const char* tipo;  // fieldtype written
  int largura;       // WIDTH of text fields, 0 otherwise
};

// SHA256 came later; readers that do not know a field skip it.
constexpr std::array<DefCampo, 11> kCampos = {{
    {"ARQUIVO", Campo::ARQUIVO, "string", 60},
    {"DESCRICAO", Campo::DESCRICAO, "string", 80},
    {"VERSAO", Campo::VERSAO, "r8", 0},
    {"VERSAOSTR", Campo::VERSAOSTR, "string", 30},
    {"DATA", Campo::DATA, "date", 0},
    {"HORA", Campo::HORA, "time", 0},
    {"TAMANHO", Campo::TAMANHO, "r8", 0},
    {"ESTADO", Campo::ESTADO, "string", 2},
    {"USUARIO", Campo::USUARIO, "string", 60},
    {"DATAHORAUPLOAD", Campo::DATAHORAUPLOAD, "dateTime", 0},
    {"SHA256", Campo::SHA256, "string", 64},
}};

// Field names are matched without regard to case, as the dataset does.
Campo CampoDoNome(std::string_view nome) {
  for (const auto& d : kCampos) {
    if (d.nome.size() == nome.size() && strncasecmp(d.nome.data(), nome.data(), nome.size()) == 0) return d.campo;
  }
  return Campo::Outro;
}

bool SoAscii(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w & 0x8080808080808080ULL) return false;
  }
  for (; i < s.size(); ++i) {
    if (static_cast<unsigned char>(s[i]) & 0x80) return false;
  }
  return true;
}

// Valid UTF-8 (no overlongs, surrogates or values above U+10FFFF); ASCII runs
// are skipped 32 or eight bytes at a time, which is most of a packet.
bool Utf8ValidoRapido(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* fim = p + s.size();
  while (p < fim) {
    if (fim - p >= 32) {
      std::uint64_t w[4];
      std::memcpy(w, p, 32);
      if (!((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ULL)) {
        p += 32;
        continue;
      }
    }
    if (fim - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if (!(w & 0x8080808080808080ULL)) {
        p += 8;
        continue;
      }
    }
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int n;
    unsigned min;
    std::uint32_t v;
    if ((c & 0xE0) == 0xC0) {
      n = 1, min = 0x80, v = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, min = 0x800, v = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, min = 0x10000, v = c & 0x07;
    } else {
      return false;
    }
    if (fim - p <= n) return false;
    for (int k = 1; k <= n; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      v = (v << 6) | (p[k] & 0x3F);
    }
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    p += n + 1;
  }
  return true;
}

std::string EncodingDeclarado(std::string_view s) {
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  if (s.substr(0, 5) != "<?xml") return {};
  auto fim = s.find("?>");
  auto decl = s.substr(0, fim);
  auto pos = decl.find("encoding");
  if (pos == std::string_view::npos) return {};
  auto aspa = decl.find_first_of("\"'", pos);
  if (aspa == std::string_view::npos) return {};
  auto fecha = decl.find(decl[aspa], aspa + 1);
  if (fecha == std::string_view::npos) return {};
  std::string enc(decl.substr(aspa + 1, fecha - aspa - 1));
  for (auto& c : enc) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return enc;
}

// pugixml reads no Windows-1252 (its Latin-1 mode maps 0x80-0x9F to C1 controls):
// such a packet is turned into UTF-8 first and parsed as UTF-8.
bool PrecisaConverter(std::string_view bytes) {
  if (SoAscii(bytes)) return false;
  const std::string enc = EncodingDeclarado(bytes);
  const bool umByte = enc == "windows-1252" || enc == "cp1252" || enc == "iso-8859-1" || enc == "iso8859-1" ||
                      enc == "latin1" || enc == "latin-1";
  return umByte || !Utf8ValidoRapido(bytes);
}

int Digitos(std::string_view s, std::size_t pos, std::size_t n, bool& ok) {
  int v = 0;
  if (pos + n > s.size()) {
    ok = false;
    return 0;
  }
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') ok = false;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// "HH:MM", "HH:MM:SS" or "HH:MM:SSmmm" starting at `pos`.
bool LeHora(std::string_view s, std::size_t pos, DataHora& d) {
  bool ok = true;
  const auto resto = s.size() - pos;
  if (resto != 5 && resto != 8 && resto != 11) return false;
  d.hora = Digitos(s, pos, 2, ok);
  d.minuto = Digitos(s, pos + 3, 2, ok);
  ok = ok && s[pos + 2] == ':';
  if (resto >= 8) {
    ok = ok && s[pos + 5] == ':';
    d.segundo = Digitos(s, pos + 6, 2, ok);
  }
  if (resto == 11) d.milissegundo = Digitos(s, pos + 8, 3, ok);
  return ok && d.hora < 24 && d.minuto < 60 && d.segundo < 60;
}

bool LeData(std::string_view s, DataHora& d) {
  bool ok = true;
  d.ano = Digitos(s, 0, 4, ok);
  d.mes = Digitos(s, 4, 2, ok);
  d.dia = Digitos(s, 6, 2, ok);
  return ok && platform::DataValida(d.ano, d.mes, d.dia);
}

// Dates, times and date-times; "" and "0" are null. A date-time written in a
// date or time field keeps only the part that field holds.
std::optional<DataHora> LeDataHora(std::string_view s, Campo campo) {
  DataHora d;
  if (s.empty() || s == "0") return d;
  bool ok;
  if (s.size() == 8 && s.find(':') == std::string_view::npos) {
    ok = LeData(s, d);
  } else if (s.size() > 9 && s[8] == 'T') {
    ok = LeData(s.substr(0, 8), d) && LeHora(s, 9, d);
  } else {
    ok = LeHora(s, 0, d);
  }
  if (!ok) return std::nullopt;
  if (campo == Campo::DATA) d.hora = d.minuto = d.segundo = d.milissegundo = 0;
  if (campo == Campo::HORA) d.ano = d.mes = d.dia = 0;
  return d;
}

std::optional<double> LeNumero(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return 0.0;
  if (s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

class LeitorLinhas {
 public:
  // `validaTextos`: character references may decode to text that is not valid
  // UTF-8 (values above U+10FFFF); only then are text values checked.
  LeitorLinhas(const std::string& origem, bool validaTextos) : origem_(origem), validaTextos_(validaTextos) {}

  // Fills `r`, a row still empty.
  void Le(const pugi::xml_node& row, std::size_t numero, RegistroCatalogo& r) {
    std::size_t k = 0;
    for (auto a = row.first_attribute(); a; a = a.next_attribute(), ++k) Atributo(r, a.name(), a.value(), k, numero);
  }

  // The attribute at position `k` of row `numero` into `r`.
  void Atributo(RegistroCatalogo& r, std::string_view nome, std::string_view valor, std::size_t k, std::size_t numero) {
    Atribui(r, nome, valor, CampoNaPosicao(nome, k), numero);
  }

 private:
  [[noreturn]] void Invalido(std::size_t numero, std::string_view campo, std::string_view valor) const {
    throw errors::ErroConversao("Valor inválido no arquivo \"" + origem_ + "\", registro " + std::to_string(numero) +
                                ", campo " + std::string(campo) + ": \"" + std::string(valor) + "\".");
  }

  // Rows repeat the attribute order of the row before: the name found at the same
  // position last time is tried first.
  Campo CampoNaPosicao(std::string_view nome, std::size_t k) {
    if (k < cache_.size() && cache_[k].first == nome) return cache_[k].second;
    const Campo campo = CampoDoNome(nome);
    if (k < cache_.size()) cache_[k] = {std::string(nome), campo};
    return campo;
  }

  void Atribui(RegistroCatalogo& r, std::string_view nome, std::string_view v, Campo campo, std::size_t numero) const {
    switch (campo) {
      case Campo::ARQUIVO:
        r.ARQUIVO = Texto(v, nome, numero);
        break;
      case Campo::DESCRICAO:
        r.DESCRICAO = Texto(v, nome, numero);
        break;
      case Campo::VERSAOSTR:
        r.VERSAOSTR = Texto(v, nome, numero);
        break;
      case Campo::ESTADO:
        r.ESTADO = Texto(v, nome, numero);
        break;
      case Campo::USUARIO:
        r.USUARIO = Texto(v, nome, numero);
        break;
      case Campo::VERSAO:
        r.VERSAO = Numero(v, nome, numero, -kVersaoMaxima, kVersaoMaxima);
        break;
      case Campo::TAMANHO:
        r.TAMANHO = Numero(v, nome, numero, 0, kTamanhoMaximoKb);
        break;
      case Campo::DATA:
        r.DATA = Data(v, campo, nome, numero);
        break;
      case Campo::HORA:
        r.HORA = Data(v, campo, nome, numero);
        break;
      case Campo::DATAHORAUPLOAD:
        r.DATAHORAUPLOAD = Data(v, campo, nome, numero);
        break;
      case Campo::SHA256:
        r.SHA256 = platform::Minusculas(std::string(Texto(v, nome, numero)));
        break;
      case Campo::Outro:
        break;  // RowState and fields of other tools
    }
  }

  std::string_view Texto(std::string_view v, std::string_view nome, std::size_t numero) const {
    if (validaTextos_ && !Utf8ValidoRapido(v)) Invalido(numero, nome, "caractere inválido");
    return v;
  }

  double Numero(std::string_view v, std::string_view nome, std::size_t numero, double minimo, double maximo) const {
    auto n = LeNumero(v);
    if (!n || *n < minimo || *n > maximo) Invalido(numero, nome, v);
    return *n;
  }

  DataHora Data(std::string_view v, Campo campo, std::string_view nome, std::size_t numero) const {
    auto d = LeDataHora(v, campo);
    if (!d) Invalido(numero, nome, v);
    return *d;
  }

  const std::string& origem_;
  bool validaTextos_;
  std::array<std::pair<std::string, Campo>, 16> cache_{};
};

void AnexaEscapado(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        } else {
          out += c;
        }
    }
  }
}

void AnexaAtributo(std::string& out, std::string_view nome, std::string_view valor) {
  out += ' ';
  out += nome;
  out += "=\"";
  AnexaEscapado(out, valor);
  out += '"';
}

std::string TextoNumero(double v) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, ec == std::errc() ? p : buf);
}

void AnexaLinha(std::string& out, const RegistroCatalogo& r) {
  out += "<ROW";
  AnexaAtributo(out, "ARQUIVO", r.ARQUIVO);
  AnexaAtributo(out, "DESCRICAO", r.DESCRICAO);
  AnexaAtributo(out, "VERSAO", TextoNumero(r.VERSAO));
  AnexaAtributo(out, "VERSAOSTR", r.VERSAOSTR);
  if (!r.DATA.vazia()) AnexaAtributo(out, "DATA", FormataDataPacote(r.DATA));
  if (!r.HORA.vazia()) AnexaAtributo(out, "HORA", FormataHoraPacote(r.HORA));
  if (r.TAMANHO) AnexaAtributo(out, "TAMANHO", TextoNumero(*r.TAMANHO));
  AnexaAtributo(out, "ESTADO", r.ESTADO);
  AnexaAtributo(out, "USUARIO", r.USUARIO);
  if (!r.DATAHORAUPLOAD.vazia()) AnexaAtributo(out, "DATAHORAUPLOAD", FormataDataHoraPacote(r.DATAHORAUPLOAD));
  if (!r.SHA256.empty()) AnexaAtributo(out, "SHA256", r.SHA256);
  out += "/>\r\n";
}

}  // namespace

std::string FormataDataPacote(const DataHora& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.ano, d.mes, d.dia);
  return buf;
}

std::string FormataHoraPacote(const DataHora& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d%03d", d.hora, d.minuto, d.segundo, d.milissegundo);
  return buf;
}

std::string FormataDataHoraPacote(const DataHora& d) { return FormataDataPacote(d) + "T" + FormataHoraPacote(d); }

namespace {

constexpr unsigned kOpcoesXml = pugi::parse_escapes | pugi::parse_wconv_attribute;

// The ROW children of `pai`; a row with a bad value is thrown, or named in
// `recusas` and skipped.
void LeLinhas(const pugi::xml_node& pai, LeitorLinhas& leitor, std::size_t& numero,
              std::vector<RegistroCatalogo>& registros, std::vector<std::string>* recusas) {
  for (auto row = pai.child("ROW"); row; row = row.next_sibling("ROW")) {
    try {
      leitor.Le(row, ++numero, registros.emplace_back());
    } catch (const errors::ErroConversao& e) {
      registros.pop_back();
      if (!recusas) throw;
      recusas->push_back(e.what());
    }
  }
}

// The whole packet as one tree (the buffer is changed).
std::vector<RegistroCatalogo> LeDocumento(char* dados, std::size_t tamanho, const std::string& origem,
                                          bool temReferencias, std::vector<std::string>* recusas) {
  pugi::xml_document doc;
  auto res = doc.load_buffer_inplace(dados, tamanho, kOpcoesXml, pugi::encoding_utf8);
  if (!res) {
    throw errors::Erro("O arquivo \"" + origem + "\" não é um XML válido (posição " + std::to_string(res.offset) +
                       ").");
  }
  auto rowdata = doc.child("DATAPACKET").child("ROWDATA");
  if (!rowdata) {
    throw errors::Erro("O arquivo \"" + origem + "\" não é um pacote de dados do catálogo de versões (falta ROWDATA).");
  }
  std::vector<RegistroCatalogo> registros;
  std::size_t linhas = 0;
  for (auto row = rowdata.child("ROW"); row; row = row.next_sibling("ROW")) ++linhas;
  registros.reserve(linhas);
  LeitorLinhas leitor(origem, temReferencias);
  std::size_t numero = 0;
  LeLinhas(rowdata, leitor, numero, registros, recusas);
  return registros;
}

constexpr std::string_view kAbreLinhas = "<ROWDATA>";
constexpr std::string_view kFechaLinhas = "</ROWDATA";
constexpr std::string_view kLinha = "<ROW";
// Parsed after each slice: a slice that ends inside a tag ("t<R", which the
// parser takes at the end of its buffer) fails then, as the whole text would.
constexpr std::string_view kSentinela = "<_/>";

// Where the rows of a packet of the usual form lie: just past "<ROWDATA>" up to
// "</ROWDATA". The text around them, parsed alone, must be a packet whose
// ROWDATA is that very tag, so the rows parsed apart are those of the whole.
std::optional<std::pair<std::size_t, std::size_t>> LocalizaLinhas(std::string_view texto) {
  if (texto.find('\0') != std::string_view::npos) return std::nullopt;  // the tree would end there
  const auto abre = texto.find(kAbreLinhas);
  if (abre == std::string_view::npos) return std::nullopt;
  const auto ini = abre + kAbreLinhas.size();
  const auto fim = texto.find(kFechaLinhas, ini);
  if (fim == std::string_view::npos) return std::nullopt;
  std::string resto;
  resto.reserve(ini + texto.size() - fim);
  resto.append(texto.substr(0, ini)).append(texto.substr(fim));
  pugi::xml_document doc;
  if (!doc.load_buffer_inplace(resto.data(), resto.size(), kOpcoesXml, pugi::encoding_utf8)) return std::nullopt;
  const auto rowdata = doc.child("DATAPACKET").child("ROWDATA");
  if (!rowdata || rowdata.first_child() || rowdata.name() != resto.data() + abre + 1) return std::nullopt;
  return std::pair{ini, fim};
}

// Where the next "<ROW" starts at or after `pos`, or `fim`.
std::size_t ProximaLinha(std::string_view texto, std::size_t pos, std::size_t fim) {
  return std::min(texto.find(kLinha, pos), fim);
}

// At least as many as there are rows between `ini` and `fim`.
std::size_t ContaLinhas(std::string_view texto, std::size_t ini, std::size_t fim) {
  std::size_t linhas = 0;
  for (auto p = ProximaLinha(texto, ini, fim); p < fim; p = ProximaLinha(texto, p + 1, fim)) ++linhas;
  return linhas;
}

// What a reading of the rows gathers: the rows, those skipped and the first bad
// value. Without a list for skipped rows, the first bad value is thrown only
// once the whole text has been read: an XML error anywhere comes first, as with
// the whole tree.
struct LinhasLidas {
  explicit LinhasLidas(std::size_t linhas) { registros.reserve(linhas); }

  std::vector<RegistroCatalogo> Entrega(std::vector<std::string>* recusas) {
    if (erro) throw *erro;
    if (recusas) recusas->insert(recusas->end(), recusadas.begin(), recusadas.end());
    return std::move(registros);
  }

  std::vector<RegistroCatalogo> registros;
  std::vector<std::string> recusadas;
  std::optional<errors::ErroConversao> erro;
  std::size_t numero = 0;
};

bool EspacoXml(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool InicioNome(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool LetraNome(char c) { return InicioNome(c) || (c >= '0' && c <= '9'); }

// Whether any of the eight bytes of `w` is below 0x20, "&" or "<" (exact as a
// yes or no; it does not say which byte).
bool AlgumEspecial(std::uint64_t w) {
  constexpr std::uint64_t k01 = 0x0101010101010101ULL;
  constexpr std::uint64_t k80 = 0x8080808080808080ULL;
  auto algumZero = [&](std::uint64_t x) { return (x - k01) & ~x & k80; };
  return (((w - 0x20 * k01) & ~w & k80) | algumZero(w ^ ('&' * k01)) | algumZero(w ^ ('<' * k01))) != 0;
}

// An attribute value as the parser gives it, when that is plain: the five
// predefined entities are decoded (into `buf` when there is one). Empty for a
// character reference, another "&", a "<" or a control character (which the
// parser refuses, keeps or turns into spaces): the parser decides those.
std::optional<std::string_view> ValorSimples(std::string_view v, std::string& buf) {
  auto simples = [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != '&' && c != '<'; };
  std::size_t i = 0;
  for (; i + 8 <= v.size(); i += 8) {  // eight bytes at a time while none needs a look
    std::uint64_t w;
    std::memcpy(&w, v.data() + i, 8);
    if (AlgumEspecial(w)) break;
  }
  while (i < v.size() && simples(v[i])) ++i;
  if (i == v.size()) return v;
  buf.assign(v.substr(0, i));
  static constexpr std::pair<std::string_view, char> kEntidades[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  while (i < v.size()) {
    if (simples(v[i])) {
      buf += v[i++];
      continue;
    }
    const auto* e = std::find_if(std::begin(kEntidades), std::end(kEntidades),
                                 [&](const auto& par) { return v.substr(i, par.first.size()) == par.first; });
    if (e == std::end(kEntidades)) return std::nullopt;
    buf += e->second;
    i += e->first.size();
  }
  return std::string_view(buf);
}

// The rows of `trecho` added to `lidas` straight from the text, when it holds
// nothing but "<ROW .../>" tags and white space, with names of letters, digits
// and "_", "=" right after the name, and plain values (ValorSimples): what the
// parser would make of those rows, without its tree. False for anything else,
// which the parser then reads (and refuses where it must). Values are converted
// as LeLinhas does; a bad one is kept in `lidas` (or its row skipped) and the
// rows after it are only checked. Cut where a "<ROW" begins, a text gives the
// same rows piece by piece as whole.
bool LeLinhasSimples(std::string_view trecho, LeitorLinhas& leitor, LinhasLidas& lidas, bool comRecusas,
                     std::string& buf) {
  auto& [registros, recusadas, erro, numero] = lidas;
  const char* p = trecho.data();
  const char* const f = trecho.data() + trecho.size();
  for (;;) {
    while (p < f && EspacoXml(*p)) ++p;
    if (p == f) return true;
    if (f - p < 6 || std::memcmp(p, kLinha.data(), kLinha.size()) != 0) return false;
    p += kLinha.size();
    ++numero;
    RegistroCatalogo* r = erro ? nullptr : &registros.emplace_back();
    for (std::size_t k = 0;; ++k) {
      if (p < f && *p == '/') {
        if (f - p < 2 || p[1] != '>') return false;
        p += 2;
        break;
      }
      if (p == f || !EspacoXml(*p)) return false;
      while (p < f && EspacoXml(*p)) ++p;
      if (p < f && *p == '/') continue;
      const char* nome = p;
      if (p == f || !InicioNome(*p)) return false;
      while (p < f && LetraNome(*p)) ++p;
      if (f - p < 2 || *p != '=' || (p[1] != '"' && p[1] != '\'')) return false;
      const std::string_view n(nome, static_cast<std::size_t>(p - nome));
      const char aspa = p[1];
      p += 2;
      const auto* q = static_cast<const char*>(std::memchr(p, aspa, static_cast<std::size_t>(f - p)));
      if (!q) return false;
      const auto valor = ValorSimples({p, static_cast<std::size_t>(q - p)}, buf);
      if (!valor) return false;
      p = q + 1;
      if (!r) continue;
      try {
        leitor.Atributo(*r, n, *valor, k, numero);
      } catch (const errors::ErroConversao& e) {
        registros.pop_back();
        r = nullptr;
        if (comRecusas) {
          recusadas.push_back(e.what());
        } else {
          erro = e;
        }
      }
    }
  }
}

// The rows between `ini` and `fim` read by LeLinhasSimples; the first bad value
// is thrown only at the end, as with the slices.
std::optional<std::vector<RegistroCatalogo>> LeLinhasDiretas(std::string_view texto, std::size_t ini, std::size_t fim,
                                                             LeitorLinhas& leitor, std::vector<std::string>* recusas) {
  LinhasLidas lidas(ContaLinhas(texto, ini, fim));
  std::string buf;
  if (!LeLinhasSimples(texto.substr(ini, fim - ini), leitor, lidas, recusas != nullptr, buf)) return std::nullopt;
  return lidas.Entrega(recusas);
}

// The rows parsed a slice of about `tamanhoParte` bytes at a time, each slice
// ending where a "<ROW" begins: the tree of one slice at a time instead of the
// whole packet's, which is most of the memory a large catalog takes. Empty when
// the packet is not of the usual form or a slice does not parse on its own (a
// "<ROW" inside a value, a comment...): the whole tree then decides.
std::optional<std::vector<RegistroCatalogo>> LePorPartes(std::string_view texto, std::size_t ini, std::size_t fim,
                                                         const std::string& origem, bool temReferencias,
                                                         std::size_t tamanhoParte, std::vector<std::string>* recusas) {
  LinhasLidas lidas(ContaLinhas(texto, ini, fim));
  auto& [registros, recusadas, erro, numero] = lidas;
  LeitorLinhas leitor(origem, temReferencias);
  std::string parte;
  pugi::xml_document doc;
  for (std::size_t p = ini; p < fim;) {
    const auto q = ProximaLinha(texto, p + std::max<std::size_t>(tamanhoParte, 1), fim);
    parte.assign(texto.substr(p, q - p)).append(kSentinela);
    if (!doc.load_buffer_inplace(parte.data(), parte.size(), kOpcoesXml | pugi::parse_fragment, pugi::encoding_utf8))
      return std::nullopt;
    if (!erro) {
      try {
        LeLinhas(doc, leitor, numero, registros, recusas ? &recusadas : nullptr);
      } catch (const errors::ErroConversao& e) {
        erro = e;
      }
    }
    p = q;
  }
  return lidas.Entrega(recusas);
}

// Parses UTF-8 text (the buffer is changed).
std::vector<RegistroCatalogo> LeUtf8(char* dados, std::size_t tamanho, const std::string& origem,
                                     std::size_t tamanhoParte, std::vector<std::string>* recusas) {
  const std::string_view texto(dados, tamanho);
  const bool temReferencias = texto.find("&#") != std::string_view::npos;
  if (tamanhoParte > 0) {
    if (const auto corpo = LocalizaLinhas(texto)) {
      const auto [ini, fim] = *corpo;
      LeitorLinhas leitor(origem, temReferencias);
      if (auto registros = LeLinhasDiretas(texto, ini, fim, leitor, recusas)) return std::move(*registros);
      if (auto registros = LePorPartes(texto, ini, fim, origem, temReferencias, tamanhoParte, recusas))
        return std::move(*registros);
    }
  }
  return LeDocumento(dados, tamanho, origem, temReferencias, recusas);
}

std::vector<RegistroCatalogo> LeBytes(char* dados, std::size_t tamanho, const std::string& origem,
                                      std::size_t tamanhoParte, std::vector<std::string>* recusas) {
  if (!PrecisaConverter({dados, tamanho})) return LeUtf8(dados, tamanho, origem, tamanhoParte, recusas);
  std::string utf8 = platform::Win1252ParaUtf8({dados, tamanho});
  return LeUtf8(utf8.data(), utf8.size(), origem, tamanhoParte, recusas);
}

// The file in one buffer allocated for its length up front, as a parser that
// loads a file does (a buffer grown as the bytes come touches about twice the
// memory). The length is only a hint: whatever the file holds is read, within
// the bound.
std::string LeArquivoPacote(const std::filesystem::path& arquivo) {
  const std::filesystem::path nome = (arquivo.has_parent_path() ? arquivo.parent_path() : ".") / arquivo.filename();
  platform::ArquivoLido f(arquivo);
  std::error_code ec;
  const std::uintmax_t previsto = std::filesystem::file_size(nome, ec);
  const std::string grandeDemais = "O arquivo " + nome.string() + " excede o tamanho aceito";
  if (!ec && previsto > kTamanhoMaximoPacote) throw errors::Erro(grandeDemais);
  std::string s(ec ? 0 : previsto + 1, '\0');
  std::size_t lidos = 0;
  for (;;) {
    if (lidos == s.size()) s.resize(std::max<std::size_t>(2 * s.size(), 65536));
    const std::size_t k = f.Le(s.data() + lidos, s.size() - lidos);
    if (k == 0) break;
    lidos += k;
    if (lidos > kTamanhoMaximoPacote) throw errors::Erro(grandeDemais);
  }
  s.resize(lidos);
  return s;
}

// What reading a packet's rows apart from its text needs: where they lie in
// the file, at least how many there are, and the file's length when examined.
struct CorpoDoArquivo {
  std::size_t ini, fim, linhas, tamanho;
  bool temReferencias;
};

// The rows' place in `texto`, a whole packet, when it is UTF-8 of the usual
// form (LocalizaLinhas).
std::optional<CorpoDoArquivo> ExaminaPacote(std::string_view texto) {
  if (PrecisaConverter(texto)) return std::nullopt;
  const auto corpo = LocalizaLinhas(texto);
  if (!corpo) return std::nullopt;
  const auto [ini, fim] = *corpo;
  return CorpoDoArquivo{ini, fim, ContaLinhas(texto, ini, fim), texto.size(),
                        texto.find("&#") != std::string_view::npos};
}

// The rows of `corpo` read from the file again, about `tamanhoBloco` bytes at a
// time, each piece cut where its last "<ROW" begins: a large catalog's text and
// its rows are never held together. Empty when a piece is not plain
// (LeLinhasSimples) or the file no longer has the length examined.
std::optional<std::vector<RegistroCatalogo>> LeLinhasDoArquivo(const std::filesystem::path& arquivo,
                                                               const CorpoDoArquivo& corpo, const std::string& origem,
                                                               std::size_t tamanhoBloco,
                                                               std::vector<std::string>* recusas) {
  platform::ArquivoLido f(arquivo);
  const std::size_t bloco = std::max<std::size_t>(tamanhoBloco, 1);
  std::string janela, buf;
  std::size_t lidos = 0;
  // Appends up to `n` bytes to the window; false when the file ends first.
  auto le = [&](std::size_t n) {
    const std::size_t antes = janela.size();
    janela.resize(antes + n);
    std::size_t k = 0;
    while (k < n) {
      const std::size_t l = f.Le(janela.data() + antes + k, n - k);
      if (l == 0) break;
      k += l;
    }
    janela.resize(antes + k);
    lidos += k;
    return k == n;
  };
  for (; lidos < corpo.ini; janela.clear())
    if (!le(std::min(bloco, corpo.ini - lidos))) return std::nullopt;
  LeitorLinhas leitor(origem, corpo.temReferencias);
  LinhasLidas lidas(corpo.linhas);
  while (lidos < corpo.fim) {
    if (!le(std::min(bloco, corpo.fim - lidos))) return std::nullopt;
    std::size_t corte = janela.size();
    if (lidos < corpo.fim) {
      corte = janela.rfind(kLinha);
      if (corte == std::string::npos || corte == 0) continue;  // a row longer than the window so far
    }
    if (!LeLinhasSimples(std::string_view(janela).substr(0, corte), leitor, lidas, recusas != nullptr, buf))
      return std::nullopt;
    janela.erase(0, corte);
  }
  while (lidos <= corpo.tamanho && le(bloco)) janela.clear();
  if (lidos != corpo.tamanho) return std::nullopt;
  return lidas.Entrega(recusas);
}

}  // namespace

std::vector<RegistroCatalogo> LePacoteTexto(std::string bytes, const std::string& origem,
                                            std::vector<std::string>* recusas, std::size_t tamanhoParte) {
  return LeBytes(bytes.data(), bytes.size(), origem, tamanhoParte, recusas);
}

// A regular file within the catalog's bound only: a folder, pipe or device in
// its place is an error naming it, never a read of an unchecked size. The text
// is examined whole, then let go before the rows are built from a second read
// of the file; any other form is read from the whole text as LePacoteTexto does.
std::vector<RegistroCatalogo> LePacote(const std::filesystem::path& arquivo, std::vector<std::string>* recusas,
                                       std::size_t tamanhoBloco) {
  const std::string origem = arquivo.string();
  std::optional<CorpoDoArquivo> corpo;
  {
    std::string dados = LeArquivoPacote(arquivo);
    corpo = ExaminaPacote(dados);
    if (!corpo) return LeBytes(dados.data(), dados.size(), origem, kTamanhoParte, recusas);
  }
  if (auto registros = LeLinhasDoArquivo(arquivo, *corpo, origem, tamanhoBloco, recusas)) return std::move(*registros);
  std::string dados = LeArquivoPacote(arquivo);
  return LeBytes(dados.data(), dados.size(), origem, kTamanhoParte, recusas);
}

std::string GeraPacote(const std::vector<RegistroCatalogo>& registros) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  out += "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
  for (const auto& d : kCampos) {
    out += "<FIELD";
    AnexaAtributo(out, "attrname", d.nome);
    AnexaAtributo(out, "fieldtype", d.tipo);
    if (d.largura) AnexaAtributo(out, "WIDTH", std::to_string(d.largura));
    out += "/>";
  }
  out += "</FIELDS><PARAMS/></METADATA><ROWDATA>\r\n";
  for (const auto& r : registros) AnexaLinha(out, r);
  out += "</ROWDATA></DATAPACKET>\r\n";
  return out;
}

void EscrevePacote(const std::filesystem::path& arquivo, const std::vector<RegistroCatalogo>& registros) {
  const std::string texto = GeraPacote(registros);
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  f.write(texto.data(), static_cast<std::streamsize>(texto.size()));
  f.close();
  if (!f) throw errors::Erro("Não foi possível gravar o arquivo \"" + arquivo.string() + "\".");
}

}  // namespace kova::catalog

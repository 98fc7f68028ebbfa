/*
 * Parses the catalog's filter text into a tree, tests catalog rows against it, and builds the
 * filter texts the system uses. The lexer turns the whole text into tokens that end in Fim. The
 * parser reads those tokens by recursive descent into shared, immutable Filtro::No nodes. Filtro
 * keeps the root, which is null for a blank text. Field names and AND/OR are matched without
 * regard to case; values are matched with regard to it.
 */
#include "catalog/filtro.h"

#include <strings.h>

#include <cctype>
#include <variant>
#include <vector>

#include "errors/erro.h"

namespace kova::catalog {

namespace {

using CampoTexto = std::string RegistroCatalogo::*;

// Only the five text fields can be named. Any other name, including numeric or date fields, gives
// null, which the parser reports as an unknown field.
CampoTexto CampoPorNome(const std::string& nome) {
  struct Par {
    const char* nome;
    CampoTexto campo;
  };
  static const Par kTextos[] = {
      {"ARQUIVO", &RegistroCatalogo::ARQUIVO},     {"DESCRICAO", &RegistroCatalogo::DESCRICAO},
      {"VERSAOSTR", &RegistroCatalogo::VERSAOSTR}, {"ESTADO", &RegistroCatalogo::ESTADO},
      {"USUARIO", &RegistroCatalogo::USUARIO},
  };
  for (const auto& p : kTextos) {
    if (strcasecmp(p.nome, nome.c_str()) == 0) return p.campo;
  }
  return nullptr;
}

enum class Tipo { Ident, Texto, Igual, Diferente, AbreP, FechaP, E, Ou, Fim };

struct Token {
  Tipo tipo;
  std::string texto;
};

class Lexer {
 public:
  explicit Lexer(const std::string& s) : s_(s) {}

  std::vector<Token> Tokens() {
    std::vector<Token> t;
    // The list always ends in exactly one Fim token, which the parser relies on.
    for (;;) {
      t.push_back(Proximo());
      if (t.back().tipo == Tipo::Fim) return t;
    }
  }

 private:
  Token Proximo() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    if (i_ >= s_.size()) return {Tipo::Fim, {}};
    const char c = s_[i_];
    if (c == '(') return ++i_, Token{Tipo::AbreP, "("};
    if (c == ')') return ++i_, Token{Tipo::FechaP, ")"};
    if (c == '=') return ++i_, Token{Tipo::Igual, "="};
    // A lone "<" is not a token and falls through to the error below.
    if (c == '<' && i_ + 1 < s_.size() && s_[i_ + 1] == '>') return i_ += 2, Token{Tipo::Diferente, "<>"};
    if (c == '\'') return Constante();
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return Identificador();
    throw errors::Erro("Filtro inválido: caractere inesperado \"" + std::string(1, c) + "\" em \"" + s_ + "\".");
  }

  Token Constante() {
    std::string v;
    for (++i_; i_ < s_.size(); ++i_) {
      if (s_[i_] == '\'') {
        // For example, 'O''Brien' yields O'Brien; a quote that is not doubled closes the constant.
        if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {  // '' stands for one quote
          v += '\'';
          ++i_;
          continue;
        }
        ++i_;
        return {Tipo::Texto, v};
      }
      v += s_[i_];
    }
    throw errors::Erro("Filtro inválido: constante sem aspas finais em \"" + s_ + "\".");
  }

  Token Identificador() {
    std::size_t ini = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
    std::string id = s_.substr(ini, i_ - ini);
    if (strcasecmp(id.c_str(), "AND") == 0) return {Tipo::E, id};
    if (strcasecmp(id.c_str(), "OR") == 0) return {Tipo::Ou, id};
    return {Tipo::Ident, id};
  }

  const std::string& s_;
  std::size_t i_ = 0;
};

}  // namespace

struct Filtro::No {
  struct Comparacao {
    CampoTexto campo;
    std::string constante;
    bool prefixo;  // constant ended in "*"
    bool igual;
  };
  struct Logico {
    bool e;  // AND, else OR
    std::shared_ptr<const No> esq, dir;
  };
  std::variant<Comparacao, Logico> v;

  bool Avalia(const RegistroCatalogo& r) const {
    if (auto* c = std::get_if<Comparacao>(&v)) {
      const std::string& valor = r.*(c->campo);
      // With a prefix, a value shorter than the constant never matches, because the compared
      // substring is shorter. For 'beta*', "betarenovador.exe" matches and "bet" does not.
      const bool iguais = c->prefixo ? valor.compare(0, c->constante.size(), c->constante) == 0 : valor == c->constante;
      // When igual is false the result is turned round; that is how "<>" is evaluated.
      return iguais == c->igual;
    }
    const auto& l = std::get<Logico>(v);
    return l.e ? (l.esq->Avalia(r) && l.dir->Avalia(r)) : (l.esq->Avalia(r) || l.dir->Avalia(r));
  }
};

namespace {

// expr := termo { OR termo } ; termo := fator { AND fator } ; fator := ( expr ) | CAMPO op 'texto'
class Parser {
 public:
  Parser(std::vector<Token> t, const std::string& texto) : t_(std::move(t)), texto_(texto) {}

  std::shared_ptr<const Filtro::No> Expressao() {
    auto esq = Termo();
    // OR is read here and AND in Termo, so AND binds tighter and both group to the left: A OR B
    // AND C is A OR (B AND C).
    while (Ve(Tipo::Ou)) {
      ++i_;
      esq = Logico(false, esq, Termo());
    }
    return esq;
  }

  void EsperaFim() {
    // Called after Expressao, so trailing tokens such as an extra ")" are refused rather than
    // ignored.
    if (!Ve(Tipo::Fim)) Falha("\"" + t_[i_].texto + "\" inesperado");
  }

 private:
  // i_ only moves past a token already checked to be other than Fim, so t_[i_] always exists.
  bool Ve(Tipo tipo) const { return t_[i_].tipo == tipo; }

  [[noreturn]] void Falha(const std::string& motivo) const {
    throw errors::Erro("Filtro inválido: " + motivo + " em \"" + texto_ + "\".");
  }

  static std::shared_ptr<const Filtro::No> Logico(bool e, std::shared_ptr<const Filtro::No> a,
                                                  std::shared_ptr<const Filtro::No> b) {
    return std::make_shared<const Filtro::No>(Filtro::No{Filtro::No::Logico{e, std::move(a), std::move(b)}});
  }

  std::shared_ptr<const Filtro::No> Termo() {
    auto esq = Fator();
    while (Ve(Tipo::E)) {
      ++i_;
      esq = Logico(true, esq, Fator());
    }
    return esq;
  }

  std::shared_ptr<const Filtro::No> Fator() {
    if (Ve(Tipo::AbreP)) {
      ++i_;
      auto dentro = Expressao();
      if (!Ve(Tipo::FechaP)) Falha("falta \")\"");
      ++i_;
      return dentro;
    }
    if (!Ve(Tipo::Ident)) Falha("esperado o nome de um campo");
    const std::string nome = t_[i_++].texto;
    CampoTexto campo = CampoPorNome(nome);
    if (!campo) Falha("campo \"" + nome + "\" desconhecido");
    if (!Ve(Tipo::Igual) && !Ve(Tipo::Diferente)) Falha("esperado \"=\" ou \"<>\"");
    const bool igual = t_[i_++].tipo == Tipo::Igual;
    if (!Ve(Tipo::Texto)) Falha("esperada uma constante entre aspas");
    std::string constante = t_[i_++].texto;
    // Only a trailing star makes a prefix; a star elsewhere is compared literally, and the
    // constant '*' alone matches every value.
    const bool prefixo = !constante.empty() && constante.back() == '*';
    if (prefixo) constante.pop_back();
    return std::make_shared<const Filtro::No>(Filtro::No{Filtro::No::Comparacao{campo, constante, prefixo, igual}});
  }

  std::vector<Token> t_;
  const std::string& texto_;
  std::size_t i_ = 0;
};

}  // namespace

Filtro::Filtro(const std::string& texto) : texto_(texto) {
  auto tokens = Lexer(texto).Tokens();
  // A blank text leaves raiz_ null, and Aceita then accepts every row.
  if (tokens.front().tipo == Tipo::Fim) return;  // blank text: no filter
  // The parser keeps a reference to the member texto_ for its error messages and does not outlive
  // this constructor.
  Parser parser(std::move(tokens), texto_);
  raiz_ = parser.Expressao();
  parser.EsperaFim();
}

bool Filtro::Aceita(const RegistroCatalogo& r) const { return !raiz_ || raiz_->Avalia(r); }

// Refuses the updater's own row, the listed downloader and archive-library files, and their
// beta-prefixed names.
const std::string kFiltroExclusao =
    " (ARQUIVO <> '" + kArquivoRenovador +
    "') AND (ARQUIVO <> 'turbo_baixador.exe') AND (ARQUIVO <> '7z.dll') AND "
    "(ARQUIVO <> '7za.dll') AND  (ARQUIVO <> 'beta" +
    kArquivoRenovador +
    "') AND (ARQUIVO <> "
    "'betaturbo_baixador.exe') AND (ARQUIVO <> 'beta7z.dll') AND (ARQUIVO <> 'beta7za.dll') ";

namespace {

// A quote in a value is doubled, so a value can never change the expression.
std::string Constante(const std::string& valor) {
  std::string s;
  for (char c : valor) {
    s += c;
    // Doubling follows the lexer's '' rule, so the value reads back unchanged: O'Brien becomes
    // O''Brien.
    if (c == '\'') s += c;
  }
  return s;
}

}  // namespace

bool EstadoEscolhido(const std::string& estado) { return !estado.empty() && estado != "TODOS"; }

std::string FiltroEstadoLista(const std::string& estado) {
  // There are no parentheses, so this works as a whole filter text, but an AND placed before it
  // would bind only to the first comparison.
  return " ESTADO = 'XX' OR ESTADO = '" + Constante(estado) + "'";
}

std::string FiltroEstadoCheck(const std::string& estado) {
  // The parentheses keep the OR inside. Without them, the exclusion text followed by AND ESTADO =
  // 'XX' OR ESTADO = 'SP' would accept every row of state SP, excluded files included.
  return " AND (ESTADO = 'XX' OR ESTADO = '" + Constante(estado) + "')";
}

std::string FiltroArquivo(const std::string& arquivo) { return " ARQUIVO = '" + Constante(arquivo) + "' "; }

std::string FiltroVerificacao(const std::string& estado, bool beta) {
  std::string texto = kFiltroExclusao;
  if (EstadoEscolhido(estado)) texto += FiltroEstadoCheck(estado);
  // With estado "SP" and beta false, the result is " (ARQUIVO <> 'beta*') AND ", then the
  // exclusion text, then " AND (ESTADO = 'XX' OR ESTADO = 'SP')". The beta part goes in front
  // because it ends in AND.
  if (!beta) texto = kFiltroSemBeta + texto;
  return texto;
}

}  // namespace kova::catalog

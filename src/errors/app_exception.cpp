/*
 * Turns an exception into the text and display kind of a message box, or into nothing at all.
 * Analisa sorts by exception type. Silent aborts give nothing and ErroFirebird errors go through
 * TraduzErroIB. Database and dataset errors go through the ordered rules of RegrasBanco,
 * conversion errors get a fixed prefix, and the rest go to OutroErro. Matching runs on the UTF-16
 * message through Pos and Copia, with 1-based positions. MensagemDoAviso maps the display kind to
 * a title, icon and ownership. TratadorAplicacao passes the result to a connected display callback
 * and falls back to stderr.
 */
#include "errors/app_exception.h"

#include <cstdio>
#include <limits>
#include <utility>

#include "errors/erro.h"
#include "errors/traduz_erro_ib.h"
#include "platform/codificacao.h"

namespace kova::errors {

namespace {

// Positions and lengths count the 16-bit characters of the suite's strings,
// from 1, as the rules are written; a position past either end gives less text,
// never an error.
using Texto = std::u16string;

// Half the long maximum stands for "to the end". It is longer than any text and leaves room for
// sums with a position to stay in range.
constexpr long kAteOFim = std::numeric_limits<long>::max() / 2;

// The shared lines are joined to the specific texts with CR; the stderr fallback in mostra turns
// CR into line feeds.
const char* const L1 = "Atualize a estrutura dos arquivos!!!";
const char* const L2 = "Como: \"Módulo Principal\"- Menu \"Utilitarios\"-\"Atualização da Base de Dados\" !!!";
const char* const L3 =
    "Entre no \"Módulo Principal\"- Menu \"Utilitarios\"-\"Correção da Base de Dados\" - \"Correção da "
    "Estrutura\"!!!";
const char* const T1 =
    "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"ESQUEMA\" pelo "
    "\"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site.";
const char* const T2 =
    "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\" pela internet no site.";
const char* const T3 =
    "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"ESQUEMA\" pelo "
    "atualizador automático ou pela internet no site. ";
const char* const T4 =
    "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"-\"ESQUEMA\" através do "
    "módulo \"atualizador automático via internet\" ou pelo site.";
const char* const CR = "\r";
const char* const kFalhaConexao = "FALHA DE CONEXÃO. TENTE NOVAMENTE!!";

// 1-based position of `sub` in `s` from position `de`; 0 when absent.
long Pos(const Texto& s, const char16_t* sub, long de = 1) {
  // A start below 1 counts as 1, and a start more than one past the end gives 0. Example:
  // Pos(u"abcab", u"ab", 2) searches from index 1, finds index 3 and returns 4.
  if (de < 1) de = 1;
  if (static_cast<std::size_t>(de - 1) > s.size()) return 0;
  const auto p = s.find(sub, static_cast<std::size_t>(de - 1));
  return p == Texto::npos ? 0 : static_cast<long>(p) + 1;
}

// `n` characters of `s` from position `inicio`.
Texto Copia(const Texto& s, long inicio, long n) {
  // Clamps instead of failing. Copia(u"abc", 2, 10) gives "bc", Copia(u"abc", 4, 1) gives empty,
  // any n <= 0 gives empty, and a start of 0 begins at 1 without shortening n.
  if (inicio < 1) inicio = 1;
  const long tamanho = static_cast<long>(s.size());
  if (inicio > tamanho || n <= 0) return {};
  return s.substr(static_cast<std::size_t>(inicio - 1), static_cast<std::size_t>(std::min(n, tamanho - inicio + 1)));
}

// From position `inicio` up to the next line feed, or to the end.
Texto AteQuebra(const Texto& s, long inicio, long limite = kAteOFim) {
  const long lf = Pos(s, u"\n", inicio);
  // With no line feed the length is kAteOFim, then capped by limite. Example: AteQuebra(u"x\ny",
  // 1) finds the line feed at 2 and copies 1 character, giving "x".
  return Copia(s, inicio, std::min(lf == 0 ? kAteOFim : lf - inicio, limite));
}

Texto Trim(const Texto& s) {
  // Every character at or below the space counts as blank, control characters included.
  std::size_t i = 0, f = s.size();
  while (i < f && s[i] <= u' ') ++i;
  while (f > i && s[f - 1] <= u' ') --f;
  return s.substr(i, f - i);
}

std::string U8(const Texto& s) { return platform::Utf16ParaUtf8(s); }

// The error's message in the forms the rules look at.
struct Msg {
  std::string m;  // as it came, appended whole to the texts
  Texto t;
  Texto maius;  // ASCII letters in upper case
  Texto minus;

  // Only ASCII letters change case, so accented letters keep the case they came with in both
  // copies and the rules must spell them that way.
  explicit Msg(const char* texto) : m(texto), t(platform::Utf8ParaUtf16(m)), maius(t), minus(t) {
    for (auto& c : maius)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    for (auto& c : minus)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  // contem is case-sensitive on the text as it came; contemMaius needs its argument already in
  // upper case.
  bool contem(const char16_t* s) const { return Pos(t, s) > 0; }
  bool contemMaius(const char16_t* s) const { return Pos(maius, s) > 0; }
};

// Display kinds that differ between the two handlers.
struct Estilo {
  Exibicao atencaoBanco;      // the database rules' Atenção boxes
  Exibicao avisoChave;        // D3
  Exibicao estruturaBanco;    // the database rules' structure boxes
  Exibicao simplesOuAtencao;  // D21, branch 1 and branch 4
};

// AppException shows the database notes in Atenção-titled boxes. The other handler uses Informação
// and plain boxes instead, which MensagemDoAviso shows without an owner.
Estilo EstiloDe(Tratamento t) {
  if (t == Tratamento::AppException)
    return {Exibicao::Atencao, Exibicao::AtencaoAviso, Exibicao::Estrutura, Exibicao::Atencao};
  return {Exibicao::Informacao, Exibicao::Informacao, Exibicao::EstruturaSemDono, Exibicao::Simples};
}

// D1 and D2: the name after "Field ", one past its opening quote, up to the next quote.
Texto NomeDoCampo(const Msg& m) {
  // Example: for "T Field 'Preco' not found", "Field" is at 3, so inicio is 10, one past the quote
  // at 9. The name runs up to the quote at 15, giving "Preco".
  const long inicio = Pos(m.t, u"Field") + 7;
  const long aspas = Pos(m.t, u"'", inicio);
  return Copia(m.t, inicio, aspas == 0 ? kAteOFim : aspas - inicio);
}

// The name on the line after "... UNKNOWN".
Texto NomeDesconhecido(const Msg& m, long limite) { return AteQuebra(m.t, Pos(m.maius, u"UNKNOWN") + 8, limite); }

Aviso CampoDesconhecido(const Msg& m, Exibicao e, long limite) {
  return {e, "O Campo \"" + U8(NomeDesconhecido(m, limite)) + "\" não foi encontrado na tabela !! " + CR + L1 + CR +
                 L2 + CR + CR + T4};
}

// D20: "(value) is not a valid value for field (name). The allowed range is (min) to (max)."
std::string Faixa(const Msg& m) {
  const long a = Pos(m.t, u"is not a valid value for field");
  const long b = Pos(m.t, u"The allowed range is");
  // The "to" between the limits: a value or a field name may hold one before them.
  const long c = b > 0 ? Pos(m.t, u"to", b + 20) : 0;
  const Texto v = Copia(m.t, 1, a - 1);
  Texto f = Copia(m.t, a + 32, b - a - 35);
  // b + 20 is just past "The allowed range is", so the lower limit runs from there up to the "to"
  // found after it.
  const Texto de = Copia(m.t, b + 20, c - b - 20);
  const Texto ate = c > 0 ? Copia(m.t, c + 2, kAteOFim) : Texto();
  // The two known field names are replaced by readable ones; any other name is shown as found.
  if (f == u"PercConsumo") f = u"Percentual de Consumo";
  if (f == u"PercPerda") f = u"Percentual da Perda";
  return "O Valor Informado de: <" + U8(Trim(v)) + "%> é Inválido!!  O Valor do Campo  <" + U8(Trim(f)) +
         ">  deve estar entre  <" + U8(Trim(de)) + ">  e  <" + U8(Trim(ate)) + "%>";
}

// Rules are tried in order and the first match wins. A message no rule matches is shown as it came
// in an Atenção-kind box, and only an empty message gives nothing.
std::optional<Aviso> RegrasBanco(const Msg& m, Tratamento t) {
  const Estilo e = EstiloDe(t);
  auto atencao = [&](std::string texto) { return Aviso{e.atencaoBanco, std::move(texto)}; };
  if (m.contem(u"Field") && m.contemMaius(u"NOT FOUND")) {
    // The table name is the text before "Field", less the two characters just before it: "Itens:
    // Field ..." has "Field" at 8 and gives the 5 characters "Itens".
    const Texto tabela = Copia(m.t, 1, Pos(m.t, u"Field") - 3);
    return Aviso{e.estruturaBanco, "O Campo \"" + U8(NomeDoCampo(m)) + "\" não foi encontrado na tabela " + U8(tabela) +
                                       "!! " + CR + L1 + CR + L2 + CR + CR + T1};
  }
  if (m.contem(u"Field") && m.contemMaius(u"IS NOT OF THE EXPECTED TYPE"))
    return Aviso{e.estruturaBanco, "O Tipo do Campo \"" + U8(NomeDoCampo(m)) + "\" foi modificado !!  " + CR + L1 + CR +
                                       L3 + CR + CR + T2};
  // The exact message gets its own text here. A message that merely contains "Key violation"
  // reaches the later rule, which appends the original text.
  if (m.m == "Key violation") return Aviso{e.avisoChave, "Não foi possível inserir este Registro. Violação de Chave!!"};
  if (m.m == "Master has detail records. Cannot delete or modify.")
    return atencao(
        "Não é possivel deletar este registro.\rEstá sendo utilizado em outro(s) cadastro(s).\r\rVerifique e tente "
        "novamente...");
  if (m.contem(u"a valid date")) return atencao("Data inválida, favor redigitá-la.");
  if (m.contem(u"must have a value")) {
    const long q = Pos(m.t, u"must have a value");
    // Example: in "Field 'Nome' must have a value" the phrase is at 14, so 6 characters are copied
    // from 7, giving "'Nome'" with its quotes.
    return atencao("O Campo " + U8(Copia(m.t, 7, q - 8)) + " deve ser preenchido!!");
  }
  if (m.contem(u"Record locked by another user"))
    return atencao(
        "Acesso ao registro foi negado.\r\rO mesmo esta em uso por outro usuário.\r\rVerifique, ou tente mais "
        "tarde.");
  if (m.m == "Record/Key deleted") return atencao("Este registro foi excluído por outro usuário!!");
  if (m.contem(u"Field value required")) {
    const long p = Pos(m.t, u"Field:");
    return atencao("O Campo " + U8(Copia(m.t, p + 7, p + 27)) + " deve ser preenchido!!");
  }
  if (m.m == "Cannot perform this operation on a closed dataset")
    return atencao("Um Arquivo utilizado por esta janela não está Aberto!!");
  if (m.contem(u"There is no default printer currently selected"))
    return atencao("ATENÇÃO! Não existe impressora instala ou definida como padrão.");
  if (m.contem(u"Table does not exist"))
    return atencao("O Arquivo não existe. -> " + U8(Copia(m.t, Pos(m.t, u"File:") + 6, kAteOFim)));
  if (m.contem(u"Dataset not in edit or insert mode"))
    return atencao("O Arquivo não está em modo edição ou inserção!!");
  if (m.contem(u"Cannot focus a disable")) return atencao("Não é possível focar uma janela invisível ou inexistente!!");
  if (m.contem(u"empty dataset")) return atencao("Operação inválida em uma tabela vazia!!");
  if (m.contem(u"Circular datalinks are not")) return atencao("Ocorreu um Circular Datalink!!");
  if (m.contem(u"is not a valid floating point")) return atencao("Número inválido favor redigitá-lo!");
  if (m.contem(u"Key violation")) return atencao("Violação de chave primária! Código já existe! Verifique! \r" + m.m);
  if (m.contem(u"Invalid input value."))
    return atencao(
        "Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para retornar o conteúdo anterior");
  if (m.contem(u"is not a valid value for field")) return atencao(Faixa(m));
  // The connection text is put directly before the message, with no separator.
  if (m.contemMaius(u"UNABLE TO COMPLETE")) return Aviso{e.simplesOuAtencao, kFalhaConexao + m.m};
  // Only the other handler treats an unknown column in a database error as a structure error.
  // Under AppException it falls to the generic rule below.
  if (t == Tratamento::TrataExcecao && m.contemMaius(u"COLUMN UNKNOWN"))
    return CampoDesconhecido(m, e.estruturaBanco, kAteOFim);
  if (!m.m.empty()) return atencao(m.m);
  return std::nullopt;
}

// Branch 6: errors of no database or conversion kind.
Aviso OutroErro(const Msg& m, Tratamento t) {
  // The table name is read from position 15 up to the next line feed.
  if (m.contemMaius(u"TABLE UNKNOWN"))
    return {Exibicao::Estrutura, "A Tabela \"" + U8(AteQuebra(m.t, 15)) +
                                     "\" não foi encontrada no banco de dados !! " + CR + L1 + CR + L2 + CR + CR + T3};
  // Here the name is capped at 19999 characters and always shown as an owned structure box,
  // whichever handler runs.
  if (m.contemMaius(u"COLUMN UNKNOWN")) return CampoDesconhecido(m, Exibicao::Estrutura, 19999);
  // TrataExcecao stops here with a plain box, so the connection rule below applies only to
  // AppException.
  if (t == Tratamento::TrataExcecao) return {Exibicao::Simples, "O seguinte erro ocorreu.\rErro:" + m.m};
  if (m.contemMaius(u"UNABLE TO COMPLETE")) return {Exibicao::Atencao, kFalhaConexao + m.m};
  return {Exibicao::Atencao, "O seguinte erro ocorreu...\rErro:" + m.m};
}

std::optional<Aviso> Analisa(const std::exception& e, Tratamento t) {
  // A silent abort leaves its operation without a word.
  if (dynamic_cast<const Abortado*>(&e)) return std::nullopt;
  const Estilo estilo = EstiloDe(t);
  // When TraduzErroIB gives no text nothing is shown, and the message rules below are never tried
  // for these errors.
  if (const auto* fb = dynamic_cast<const ErroFirebird*>(&e)) {
    auto texto = TraduzErroIB(*fb);
    if (!texto) return std::nullopt;
    return Aviso{estilo.simplesOuAtencao, std::move(*texto)};
  }
  const Msg m(e.what());
  // Checked before RegrasBanco, under AppException only, for a database error whose lower-cased
  // message mentions both a vendor library that cannot load and the architecture.
  if (t == Tratamento::AppException && dynamic_cast<const ErroBanco*>(&e) &&
      m.minus.find(u"cannot load vendor library") != Texto::npos && m.minus.find(u"architecture") != Texto::npos)
    return Aviso{Exibicao::AtencaoErro,
                 "DLL de conexão “FBCLIENT.DLL” do Firebird instalado no servidor deve ser de mesma versão e 32 bits "
                 "(x86).\r\r" +
                     m.m};
  if (dynamic_cast<const ErroBanco*>(&e) || dynamic_cast<const ErroDataset*>(&e)) return RegrasBanco(m, t);
  if (dynamic_cast<const ErroConversao*>(&e))
    return Aviso{estilo.simplesOuAtencao,
                 "Data ou Número Inválido.\r Verifique se os dados digitados estão dentro da faixa permitida! O "
                 "seguinte Erro Ocorreu:" +
                     m.m};
  return OutroErro(m, t);
}

}  // namespace

// The catch-all means any exception thrown during analysis, of any kind, gives no notice instead
// of escaping the noexcept.
std::optional<Aviso> AvisoDaExcecao(const std::exception& e, Tratamento t) noexcept {
  try {
    return Analisa(e, t);
  } catch (...) {
    // Out of memory while building a text: nothing can be shown.
    return std::nullopt;
  }
}

// The base is the "Atenção" title with the default icon. Each kind overrides only what differs,
// and only EstruturaSemDono, Informação and Simples set semDono to true.
platform::Mensagem MensagemDoAviso(const Aviso& a, const std::string& tituloAplicacao) {
  platform::Mensagem m;
  m.texto = a.texto;
  m.titulo = "Atenção";
  switch (a.exibicao) {
    case Exibicao::Atencao:
      break;
    case Exibicao::AtencaoAviso:
      m.icone = platform::Icone::Aviso;
      break;
    case Exibicao::AtencaoErro:
      m.icone = platform::Icone::Erro;
      break;
    case Exibicao::Estrutura:
    case Exibicao::EstruturaSemDono:
      m.titulo = "ERRO DE ESTRUTURA";
      m.semDono = a.exibicao == Exibicao::EstruturaSemDono;
      break;
    case Exibicao::Informacao:
      m.titulo = "Informação";
      m.semDono = true;
      break;
    case Exibicao::Simples:
      m.titulo = tituloAplicacao;
      m.icone = platform::Icone::Nenhum;
      m.semDono = true;
      break;
  }
  return m;
}

TratadorAplicacao::TratadorAplicacao(std::string tituloAplicacao, Tratamento inicial)
    : titulo_(std::move(tituloAplicacao)), emVigor_(inicial) {}

// The lambda keeps a reference to ui, so ui must outlive this connection or be replaced before it
// goes.
TratadorAplicacao::Exibe TratadorAplicacao::conecta(platform::PortaUI& ui) {
  return conecta([&ui](const platform::Mensagem& m) { ui.caixaMensagem(m); });
}

// Returns the callback it replaces, so a caller can put it back later.
TratadorAplicacao::Exibe TratadorAplicacao::conecta(Exibe exibe) { return std::exchange(exibe_, std::move(exibe)); }

void TratadorAplicacao::AppException(const std::exception& e) noexcept {
  // Counted before the analysis, so silent aborts and errors that show nothing are counted too.
  ++alcancado_;
  const auto aviso = AvisoDaExcecao(e, emVigor_);
  if (!aviso) return;
  try {
    mostra(MensagemDoAviso(*aviso, titulo_));
  } catch (...) {
    // If building the message throws, the raw exception text goes to stderr instead.
    std::fprintf(stderr, "%s\n", e.what());
  }
}

void TratadorAplicacao::mostra(const platform::Mensagem& m) noexcept {
  try {
    // A copy: showing a box may reconnect the handler.
    const Exibe exibe = exibe_;
    // The return only ends mostra once the callback has shown the box; the stderr lines below are
    // skipped.
    if (exibe) return exibe(m);
  } catch (...) {
    // The UI failed (shutting down): the text still goes somewhere.
  }
  // Reached when no callback is connected or when it threw; CR line breaks become line feeds.
  for (const char c : m.texto) std::fputc(c == '\r' ? '\n' : c, stderr);
  std::fputc('\n', stderr);
}

}  // namespace kova::errors

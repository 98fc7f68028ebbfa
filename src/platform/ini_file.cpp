/*
 * Keeps an INI file as a vector of parsed lines, each holding its exact bytes, so that a write
 * changes only the lines it touches. Le reads the whole file, splits it after each LF and parses
 * every piece. It caches the result together with the file's identity and parses again only when
 * that identity changes. Reads search this vector for the first matching section and then the
 * first matching key. Writes edit a copy, join the raw bytes and replace the file through
 * GravaArquivo, keeping its current mode.
 */
#include "platform/ini_file.h"

#include <algorithm>
#include <string_view>

#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/codificacao.h"
#include "platform/conversao.h"
#include "platform/escrita_segura.h"
#include "platform/leitura_ini.h"

namespace kova::platform {

// A comment, blank line, line without '=' or line with an empty name is Outra and is only ever
// copied back as it was.
struct IniFile::Linha {
  enum class Tipo { Outra, Secao, Chave };
  std::string bruto;  // the bytes as on disk, line end included
  Tipo tipo = Tipo::Outra;
  std::string nome;   // section or key name (UTF-8, trimmed)
  std::string valor;  // key value (UTF-8, trimmed, quotes stripped)
};

namespace {

using Linha = IniFile::Linha;
using Linhas = std::vector<Linha>;
constexpr std::size_t npos = static_cast<std::size_t>(-1);

std::string SemFimDeLinha(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

std::string_view SemFimDeLinha(std::string_view s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Trim on the bytes as on disk: the blanks are the same bytes in both encodings.
std::string_view Apara(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

std::string SemAspas(std::string v) {
  // Stripped only when the same quote opens and closes: "'x'" gives x, while "\"x'" and a lone
  // "\"" stay as they are.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// The markers ('[', ']', ';', '=') are ASCII, so the line is cut on its bytes
// and only the name and value are converted: UTF-8 when the whole line is
// valid UTF-8, otherwise Windows-1252. A long line is copied once.
Linha Analisa(std::string bruto) {
  Linha l;
  l.bruto = std::move(bruto);
  const std::string_view linha = SemFimDeLinha(std::string_view(l.bruto));
  const bool utf8 = Utf8Valido(linha);
  auto texto = [utf8](std::string_view s) { return utf8 ? std::string(s) : Win1252ParaUtf8(s); };
  const std::string_view t = Apara(linha);
  // Only a ';' at the first non-blank byte makes a comment; a ';' after a value stays part of the
  // value.
  if (t.empty() || t[0] == ';') return l;
  if (t[0] == '[') {
    auto fecha = t.find(']');
    l.tipo = Linha::Tipo::Secao;
    // The name runs up to the first ']', or to the line end when there is none, and text after ']'
    // is ignored: "[Geral] x" is section Geral.
    l.nome = texto(Apara(t.substr(1, fecha == std::string_view::npos ? std::string_view::npos : fecha - 1)));
    return l;
  }
  // The first '=' splits the line, so "a=b=c" is key a with value b=c.
  auto igual = t.find('=');
  if (igual == std::string_view::npos) return l;
  const std::string_view nome = Apara(t.substr(0, igual));
  if (nome.empty()) return l;
  l.nome = texto(nome);
  l.tipo = Linha::Tipo::Chave;
  l.valor = SemAspas(texto(Apara(t.substr(igual + 1))));
  return l;
}

bool TerminaLinha(const Linha& l) { return !l.bruto.empty() && (l.bruto.back() == '\n' || l.bruto.back() == '\r'); }

// Case-insensitive and the first match from `de`; lines before any header belong to no section and
// are never found.
std::size_t AchaSecao(const Linhas& ls, const std::string& secao, std::size_t de = 0) {
  for (std::size_t i = de; i < ls.size(); ++i)
    if (ls[i].tipo == Linha::Tipo::Secao && IguaisSemCaixa(ls[i].nome, secao)) return i;
  return npos;
}

// Returns the index of the next header, or ls.size() when the section runs to the end of the file.
std::size_t FimSecao(const Linhas& ls, std::size_t cabecalho) {
  std::size_t i = cabecalho + 1;
  while (i < ls.size() && ls[i].tipo != Linha::Tipo::Secao) ++i;
  return i;
}

std::size_t AchaChave(const Linhas& ls, std::size_t cabecalho, const std::string& chave) {
  for (std::size_t i = cabecalho + 1, fim = FimSecao(ls, cabecalho); i < fim; ++i)
    if (ls[i].tipo == Linha::Tipo::Chave && IguaisSemCaixa(ls[i].nome, chave)) return i;
  return npos;
}

// A line break inside a name or value would write extra lines into the file.
std::string UmaLinha(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

// The text is reparsed, so a written value is trimmed and loses its quotes just as a read one
// would: writing " \"x\" " reads back as x.
Linha NovaLinha(const std::string& texto) { return Analisa(Utf8ParaWin1252(UmaLinha(texto)) + "\r\n"); }

void GaranteFimDeLinha(Linhas& ls) {
  // Without this, a header appended after a last line with no line end would join that line.
  if (!ls.empty() && !TerminaLinha(ls.back())) ls.back().bruto += "\r\n";
}

// Larger than any settings file the suite writes; a bigger one is refused
// before it is read.
constexpr std::uint64_t kTamanhoMaximo = 16u << 20;

}  // namespace

namespace ini {

void ErroLink(const std::filesystem::path& caminho) {
  throw errors::Erro("O arquivo " + caminho.string() + " é um link; ele não será lido.");
}

void ErroNaoComum(const std::filesystem::path& caminho) {
  throw errors::Erro("O arquivo " + caminho.string() +
                     " não é um arquivo comum (uma pasta, um pipe ou um dispositivo).");
}

void ErroLeitura(const std::filesystem::path& caminho, const std::string& motivo) {
  throw errors::Erro("Não foi possível ler o arquivo " + caminho.string() + ": " + motivo);
}

void ErroTamanho(const std::filesystem::path& caminho) {
  throw errors::Erro("O arquivo " + caminho.string() + " excede o tamanho aceito.");
}

}  // namespace ini

IniFile::IniFile(std::filesystem::path caminho, mode_t modoNovo, bool exigeLeitura)
    : caminho_(std::move(caminho)), modoNovo_(modoNovo), exigeLeitura_(exigeLeitura) {}

struct IniFile::Copia {
  ini::Identidade id;
  Linhas linhas;
};

// The returned reference is valid only until a later call parses again and replaces copia_.
const std::vector<IniFile::Linha>& IniFile::Le() const {
  const ini::Identidade id = ini::IdentidadeDe(caminho_);
  if (copia_ && copia_->id == id) return copia_->linhas;
  auto nova = std::make_shared<Copia>();
  nova->id = id;
  const std::string s = ini::LeTudo(caminho_, exigeLeitura_, kTamanhoMaximo);
  // A lone CR does not split, and a final piece without LF is its own line: "a\r\nb" becomes
  // "a\r\n" and "b".
  for (std::size_t i = 0; i < s.size();) {
    auto nl = s.find('\n', i);
    std::size_t fim = nl == std::string::npos ? s.size() : nl + 1;
    nova->linhas.push_back(Analisa(s.substr(i, fim - i)));
    i = fim;
  }
  // A file changed while it was read is parsed again at the next call.
  if (ini::IdentidadeDe(caminho_) != id) nova->id.tamanho = -2;
  // A file that changed during the read is still returned this time.
  copia_ = std::move(nova);
  return copia_->linhas;
}

// copia_ is left as it is; the next Le compares the identity again.
void IniFile::Grava(const std::vector<Linha>& ls) const {
  std::string dados;
  for (const auto& l : ls) dados += l.bruto;
  try {
    const Pasta pasta(caminho_.has_parent_path() ? caminho_.parent_path() : std::filesystem::path("."));
    const std::string nome = caminho_.filename().string();
    // An existing file keeps its permission bits, and only a new one gets modoNovo_.
    GravaArquivo(pasta, nome, dados, ModoAtual(pasta, nome, modoNovo_));
  } catch (const std::exception& e) {
    throw errors::Erro("Não foi possível gravar o arquivo " + caminho_.string() + ": " + e.what());
  }
}

// Only the first section of that name is searched, so a key in a later section with the same name
// is never seen.
std::optional<std::string> IniFile::Valor(const std::string& secao, const std::string& chave) const {
  const auto& ls = Le();
  auto s = AchaSecao(ls, secao);
  if (s == npos) return std::nullopt;
  auto k = AchaChave(ls, s, chave);
  if (k == npos) return std::nullopt;
  return ls[k].valor;
}

std::string IniFile::ReadString(const std::string& secao, const std::string& chave, const std::string& padrao) const {
  return Valor(secao, chave).value_or(padrao);
}

void IniFile::ErroNaChave(const std::string& secao, const std::string& chave, const std::string& erro) const {
  throw errors::ErroConversao(erro + " (chave " + chave + " da seção [" + secao + "] do arquivo " + caminho_.string() +
                              ")");
}

int IniFile::ParaInteiro(const std::string& secao, const std::string& chave, const std::string& texto) const {
  if (auto n = InteiroDe(texto)) return *n;
  // ErroNaChave never returns, so there is no return after it.
  ErroNaChave(secao, chave, "'" + texto + "' não é um valor inteiro válido");
}

bool IniFile::ParaBooleano(const std::string& secao, const std::string& chave, const std::string& texto) const {
  // "TRUE" and " 2 " give true, "0" gives false, and "yes" raises; the message shows the untrimmed
  // text.
  const std::string t = Trim(texto);
  if (IguaisSemCaixa(t, "true")) return true;
  if (IguaisSemCaixa(t, "false")) return false;
  if (auto n = InteiroDe(t)) return *n != 0;
  ErroNaChave(secao, chave, "'" + texto + "' não é um valor booleano válido");
}

int IniFile::ReadInteger(const std::string& secao, const std::string& chave, int padrao) const {
  auto v = Valor(secao, chave);
  // An empty value gives the default, but "abc" raises.
  if (!v || v->empty()) return padrao;
  return ParaInteiro(secao, chave, *v);
}

bool IniFile::ReadBool(const std::string& secao, const std::string& chave, bool padrao) const {
  auto v = Valor(secao, chave);
  if (!v || v->empty()) return padrao;
  return ParaBooleano(secao, chave, *v);
}

bool IniFile::SectionExists(const std::string& secao) const { return AchaSecao(Le(), secao) != npos; }

bool IniFile::ValueExists(const std::string& secao, const std::string& chave) const {
  return Valor(secao, chave).has_value();
}

std::vector<std::string> IniFile::ReadSection(const std::string& secao) const {
  const auto& ls = Le();
  std::vector<std::string> nomes;
  auto s = AchaSecao(ls, secao);
  if (s == npos) return nomes;
  for (std::size_t i = s + 1, fim = FimSecao(ls, s); i < fim; ++i)
    if (ls[i].tipo == Linha::Tipo::Chave && AchaChave(ls, s, ls[i].nome) == i) nomes.push_back(ls[i].nome);
  return nomes;
}

void IniFile::WriteString(const std::string& secao, const std::string& chave, const std::string& valor) {
  // A copy, so the cache is never edited and stays as it was if the write fails.
  auto ls = Le();
  auto s = AchaSecao(ls, secao);
  if (s == npos) {
    GaranteFimDeLinha(ls);
    // A new section goes at the end of the file.
    ls.push_back(NovaLinha("[" + secao + "]"));
    ls.push_back(NovaLinha(chave + "=" + valor));
  } else if (auto k = AchaChave(ls, s, chave); k != npos) {
    // The replaced line keeps its own line end (CR LF, LF or none at the end of the file).
    Linha nova = NovaLinha(ls[k].nome + "=" + valor);
    // "Porta=1\n" replaced by value 2 becomes "Porta=2\n", not "Porta=2\r\n".
    nova.bruto = SemFimDeLinha(nova.bruto) + ls[k].bruto.substr(SemFimDeLinha(ls[k].bruto).size());
    ls[k] = std::move(nova);
  } else {
    // After the section's last non-blank line, so blank lines before the next section stay there.
    std::size_t pos = FimSecao(ls, s);
    while (pos > s + 1 && Trim(ls[pos - 1].bruto).empty()) --pos;
    // This is needed when the section's last line is the file's last line and has no line end.
    if (!TerminaLinha(ls[pos - 1])) ls[pos - 1].bruto += "\r\n";
    ls.insert(ls.begin() + static_cast<std::ptrdiff_t>(pos), NovaLinha(chave + "=" + valor));
  }
  Grava(ls);
}

void IniFile::WriteInteger(const std::string& secao, const std::string& chave, int valor) {
  WriteString(secao, chave, std::to_string(valor));
}

void IniFile::WriteBool(const std::string& secao, const std::string& chave, bool valor) {
  WriteString(secao, chave, valor ? "1" : "0");
}

void IniFile::DeleteKey(const std::string& secao, const std::string& chave) {
  auto ls = Le();
  auto s = AchaSecao(ls, secao);
  // When nothing matches, nothing is written, so a missing file is not created.
  if (s == npos || AchaChave(ls, s, chave) == npos) return;
  // Removes every line of that key, but only in the first section of that name.
  for (auto k = AchaChave(ls, s, chave); k != npos; k = AchaChave(ls, s, chave))
    ls.erase(ls.begin() + static_cast<std::ptrdiff_t>(k));
  Grava(ls);
}

// Every section of that name is removed, with every line up to its next header, comments and blank
// lines included; the search starts from the top again after each removal.
void IniFile::EraseSection(const std::string& secao) {
  auto ls = Le();
  if (AchaSecao(ls, secao) == npos) return;
  for (auto s = AchaSecao(ls, secao); s != npos; s = AchaSecao(ls, secao))
    ls.erase(ls.begin() + static_cast<std::ptrdiff_t>(s), ls.begin() + static_cast<std::ptrdiff_t>(FimSecao(ls, s)));
  Grava(ls);
}

}  // namespace kova::platform

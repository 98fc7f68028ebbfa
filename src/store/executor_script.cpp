/*
 * Splits a SQL script in the interactive-SQL dialect into statements and runs them one at a time
 * on a fb::Conexao. DivideScript cuts the text at the current terminator, skips quoted text and
 * comments, and follows SET TERM as it goes. ExecutorScript::comando then classifies each
 * statement with Palavras: it handles the client-side SET commands, CREATE DATABASE and
 * COMMIT/ROLLBACK itself and sends everything else to the server. The runner holds at most one
 * transaction in tr_, which transacao() opens only when needed. explicita_ marks a transaction
 * opened through iniciaTransacao, and while it is set, per-statement auto-commit is off until
 * commit() or rollback().
 */
#include "store/executor_script.h"

#include <cctype>
#include <optional>

#include "errors/erro.h"
#include "platform/arquivos.h"

namespace kova::store {

using platform::Maiusculas;
using platform::Trim;

namespace {

// The words of a statement in upper case, with quoted strings kept as they are
// (quotes removed, doubled quotes undone) and marked.
struct Palavra {
  // Upper-cased unless citada; for a quoted word, the text between the quotes with doubled quotes
  // collapsed.
  std::string texto;
  bool citada = false;
};

// Splits on whitespace and quotes: "set term ^" gives SET, TERM and ^, while 'It''s' gives It's
// marked citada. A quote that is never closed runs to the end of the text.
std::vector<Palavra> Palavras(const std::string& s) {
  std::vector<Palavra> r;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '\'' || c == '"') {
      std::string t;
      ++i;
      while (i < s.size()) {
        // A doubled quote inside a quoted word stands for one quote character.
        if (s[i] == c && i + 1 < s.size() && s[i + 1] == c) {
          t += c;
          i += 2;
        } else if (s[i] == c) {
          ++i;
          break;
        } else {
          t += s[i++];
        }
      }
      r.push_back({t, true});
    } else {
      std::string t;
      // An unquoted word also ends where a quote begins, so abc'x' yields ABC and then x.
      while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '\'' && s[i] != '"')
        t += s[i++];
      r.push_back({Maiusculas(t), false});
    }
  }
  return r;
}

// Where the quoted text or comment that starts at `i` ends; npos when none starts there.
std::size_t FimDeTrecho(const std::string& s, std::size_t i) {
  auto ate = [&s](std::size_t f, std::size_t extra) { return f == std::string::npos ? s.size() : f + extra; };
  // The next quote of the same kind ends the stretch, so a doubled quote is read as two stretches
  // in a row, which keeps the same text.
  if (s[i] == '\'' || s[i] == '"') return ate(s.find(s[i], i + 1), 1);
  if (s.compare(i, 2, "--") == 0) return ate(s.find('\n', i), 0);
  if (s.compare(i, 2, "/*") == 0) return ate(s.find("*/", i + 2), 2);
  return std::string::npos;
}

// Statement text with its comments blanked, for classifying it.
std::string SemComentarios(const std::string& s) {
  std::string r;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t f = FimDeTrecho(s, i);
    if (f == std::string::npos) {
      r += s[i++];
      continue;
    }
    // Quoted text is kept as written so that it still counts as words. Each comment becomes one
    // space so that it still separates words.
    if (s[i] == '\'' || s[i] == '"')
      r.append(s, i, f - i);
    else
      r += ' ';
    i = f;
  }
  return r;
}

std::optional<std::string> NovoTerminador(const std::string& instrucao) {
  const auto p = Palavras(SemComentarios(instrucao));
  // "SET TERM ^" yields "^". The citada check keeps a quoted 'SET' from counting.
  if (p.size() >= 3 && !p[0].citada && p[0].texto == "SET" && p[1].texto == "TERM") return p[2].texto;
  return std::nullopt;
}

}  // namespace

std::vector<std::string> DivideScript(const std::string& script) {
  std::vector<std::string> r;
  // The terminator starts as ";" and is replaced each time a SET TERM statement closes.
  std::string term = ";";
  std::string atual;
  std::size_t i = 0;
  auto fecha = [&] {
    // Blank statements between two terminators are dropped.
    std::string instrucao = Trim(atual);
    atual.clear();
    if (instrucao.empty()) return;
    // SET TERM changes how the rest is split; it is also kept for the runner.
    if (auto t = NovoTerminador(instrucao)) term = *t;
    r.push_back(instrucao);
  };
  while (i < script.size()) {
    const char c = script[i];
    // Quoted text and comments are copied whole, so a terminator inside them never ends a
    // statement.
    if (const std::size_t f = FimDeTrecho(script, i); f != std::string::npos) {
      atual.append(script, i, f - i);
      i = f;
    } else if (!term.empty() && script.compare(i, term.size(), term) == 0) {
      i += term.size();
      fecha();
    } else {
      atual += c;
      ++i;
    }
  }
  // Text after the last terminator still forms a statement.
  fecha();
  return r;
}

ExecutorScript::ExecutorScript(fb::Conexao& conexao, std::string servidor)
    : conexao_(conexao), servidor_(std::move(servidor)) {}

void ExecutorScript::executa(const std::string& script) {
  for (const std::string& sql : DivideScript(script)) {
    try {
      comando(sql);
    } catch (const std::exception& e) {
      // A failed statement changes nothing; the ones before it wait for the
      // script's own COMMIT like the ones after it.
      ++erros_;
      if (aoErro) aoErro(e.what());
    }
    if (aposComando) aposComando();
  }
  // Without auto-commit only the script's own commits make work permanent.
  if (!explicita_ && tr_) rollback();
}

void ExecutorScript::comando(const std::string& sql) {
  const auto p = Palavras(SemComentarios(sql));
  if (p.empty()) return;
  // eh(i, w) is true only when word i exists, is unquoted and equals w in upper case.
  auto eh = [&p](std::size_t i, const char* w) { return p.size() > i && !p[i].citada && p[i].texto == w; };
  // DivideScript has already applied SET TERM, and the statement is not sent to the server.
  if (eh(0, "SET") && eh(1, "TERM")) return;
  if (eh(0, "SET") && eh(1, "SQL") && eh(2, "DIALECT") && p.size() > 3) {
    // std::stoi throws on a non-number, and executa counts that as a failed statement.
    conexao_.parametros.dialeto = std::stoi(p[3].texto);
    return;
  }
  if (eh(0, "SET") && eh(1, "NAMES") && p.size() > 2) {
    conexao_.parametros.charset = p[2].texto;
    return;
  }
  if (eh(0, "SET") && eh(1, "CLIENTLIB") && p.size() > 2) {
    clientLib_ = p[2].texto;  // this build is linked to the client library
    return;
  }
  if (eh(0, "CREATE") && (eh(1, "DATABASE") || eh(1, "SCHEMA"))) return criaBanco(sql);
  // Only a bare COMMIT or ROLLBACK, optionally followed by WORK, is handled here. With no open
  // transaction it does nothing.
  if ((eh(0, "COMMIT") || eh(0, "ROLLBACK")) && (p.size() == 1 || (p.size() == 2 && eh(1, "WORK")))) {
    if (!tr_) return;
    if (eh(0, "COMMIT")) {
      tr_->commit();
      tr_.reset();
    } else {
      rollback();
    }
    return;
  }
  executaNoServidor(sql);
}

void ExecutorScript::criaBanco(const std::string& sql) {
  const auto p = Palavras(SemComentarios(sql));
  // The file name must be the third word and quoted, as in CREATE DATABASE 'x.fdb'. An unquoted
  // name throws.
  if (p.size() < 3 || !p[2].citada) throw errors::ErroBanco("CREATE DATABASE sem o nome do arquivo: " + sql);
  fb::ParametrosConexao cp = conexao_.parametros;
  fb::ParametrosCriacao cc;
  const std::string& caminho = p[2].texto;
  // With servidor_ "host/3050", the file 'x.fdb' is created as "host/3050:x.fdb".
  cp.banco = servidor_.empty() ? caminho : servidor_ + ":" + caminho;
  // Options are matched by their upper-cased word. USER and PASSWORD take the next word, and a
  // quoted value keeps its case. PAGE_SIZE takes an optional "=" and then a number. DEFAULT
  // CHARACTER SET takes the fourth word. Unknown words are skipped.
  for (std::size_t i = 3; i < p.size(); ++i) {
    const std::string& w = p[i].texto;
    const bool temProxima = i + 1 < p.size();
    if (w == "USER" && temProxima) {
      cp.usuario = p[++i].texto;
    } else if (w == "PASSWORD" && temProxima) {
      cp.senha = p[++i].texto;
    } else if ((w == "PAGE_SIZE" || w == "PAGESIZE") && temProxima) {
      if (p[i + 1].texto == "=") ++i;
      cc.tamanhoPagina = std::stoi(p[++i].texto);
    } else if (w == "DEFAULT" && i + 3 < p.size() && p[i + 1].texto == "CHARACTER" && p[i + 2].texto == "SET") {
      cc.charsetPadrao = p[i + 3].texto;
      i += 3;
    }
  }
  // Pending work is committed before the old attachment is dropped. The new attachment and its
  // parameters then replace the connection's, so later statements run in the new database.
  if (tr_) commit();
  conexao_.desconecta();
  conexao_.anexo() = fb::Anexo::cria(cp, cc);
  conexao_.parametros = cp;
}

void ExecutorScript::executaNoServidor(const std::string& sql) {
  fb::ExecutaImediato(transacao(), sql);
  // With auto-commit and no explicit transaction, each statement is committed as soon as it
  // succeeds.
  if (autoCommit && !explicita_) commit();
}

fb::Transacao& ExecutorScript::transacao() {
  conexao_.conecta();
  // The connection and a transaction are opened only when a statement needs the server.
  if (!tr_) tr_ = std::make_unique<fb::Transacao>(conexao_.anexo());
  return *tr_;
}

void ExecutorScript::iniciaTransacao() {
  // Starting the transaction here also opens the connection before the first statement runs.
  transacao();
  explicita_ = true;
}

void ExecutorScript::commit() {
  if (tr_) tr_->commit();
  tr_.reset();
  explicita_ = false;
}

void ExecutorScript::rollback() {
  if (tr_) {
    try {
      tr_->rollback();
    } catch (const std::exception&) {
      // the transaction is gone with its connection
    }
  }
  tr_.reset();
  explicita_ = false;
}

}  // namespace kova::store

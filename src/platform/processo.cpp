#include "platform/processo.h"

// What processes do the same way on every system: the Windows rules for
// command lines (the suite's programs are started with command lines written
// for Windows) and moving a started child.
namespace kova::platform {

namespace {

bool EhBranco(char c) { return c == ' ' || c == '\t'; }

// The program name: quotes group, backslashes are plain characters.
std::size_t LePrograma(const std::string& s, std::string& arg) {
  std::size_t i = 0;
  bool aspas = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      aspas = !aspas;
    } else if (EhBranco(c) && !aspas) {
      break;
    } else {
      arg += c;
    }
  }
  return i;
}

// One argument after the program, from `i`; returns the position after it.
std::size_t LeArgumento(const std::string& s, std::size_t i, std::string& arg) {
  bool aspas = false;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\\') {
      std::size_t n = 0;
      while (i < s.size() && s[i] == '\\') ++n, ++i;
      if (i < s.size() && s[i] == '"') {
        arg.append(n / 2, '\\');
        if (n % 2 == 1) {
          arg += '"';
          ++i;
        }
      } else {
        arg.append(n, '\\');
      }
      continue;
    }
    if (c == '"') {
      if (aspas && i + 1 < s.size() && s[i + 1] == '"') {
        arg += '"';
        i += 2;
        continue;
      }
      aspas = !aspas;
      ++i;
      continue;
    }
    if (EhBranco(c) && !aspas) break;
    arg += c;
    ++i;
  }
  return i;
}

}  // namespace

std::vector<std::string> DivideLinhaComando(const std::string& linha) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i < linha.size() && EhBranco(linha[i])) ++i;
  if (i >= linha.size()) return r;
  std::string prog;
  i += LePrograma(linha.substr(i), prog);
  r.push_back(prog);
  for (;;) {
    while (i < linha.size() && EhBranco(linha[i])) ++i;
    if (i >= linha.size()) break;
    std::string arg;
    i = LeArgumento(linha, i, arg);
    r.push_back(arg);
  }
  return r;
}

Processo& Processo::operator=(Processo&& o) noexcept {
  if (this != &o) {
    Processo velho(std::move(*this));
    pid_ = o.pid_;
    o.pid_ = -1;
  }
  return *this;
}

std::string CitaArgumento(const std::string& arg, bool sempre) {
  if (!sempre && !arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string r = "\"";
  std::size_t barras = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++barras;
      continue;
    }
    // Backslashes before a quote mark are doubled, and the mark escaped.
    r.append(c == '"' ? 2 * barras + 1 : barras, '\\');
    barras = 0;
    r += c;
  }
  r.append(2 * barras, '\\');
  return r + "\"";
}

std::string MontaLinhaComando(const std::vector<std::string>& argv) {
  std::string linha;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i) linha += ' ';
    // The program's name honours quotes only: it is quoted whole.
    linha += i == 0 ? "\"" + argv[0] + "\"" : CitaArgumento(argv[i]);
  }
  return linha;
}

}  // namespace kova::platform

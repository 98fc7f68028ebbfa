#pragma once
// The program's command line: the switches of the front ends without a window,
// the service program's words and the window's positional words.
#include <string>
#include <vector>

namespace kova::app {

enum class Modo { Janela, Agendado, Servico, Estado, Agenda, Instala, Desinstala, Versao, Ajuda, Invalido };

struct LinhaComando {
  Modo modo = Modo::Janela;
  std::vector<std::string> posicionais;  // the window's words, at most three; --agenda's days and times
  std::string erro;                      // why the line is refused (Modo::Invalido)
  std::string pasta;                     // --pasta: the suite's folder, empty when not given
};

// The exit code of a command line that is refused.
inline constexpr int kCodigoUsoInvalido = 2;

// The usage, in Portuguese: every switch and positional word.
extern const char* const kUso;

// Reads the arguments without changing argv.
LinhaComando InterpretaLinhaComando(int argc, char** argv);

}  // namespace kova::app

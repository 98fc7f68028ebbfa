/*
 * Parses the command line with getopt_long into a LinhaComando: at most one mode switch, an
 * optional --pasta, and the positional words left after the switches. With a switch, only --agenda
 * accepts words, and it needs exactly two. Without a switch, the first word picks /INSTALL,
 * /UNINSTALL or the window, and the window takes up to three words. Any breach returns
 * Modo::Invalido with a Portuguese message and nothing else filled in.
 */
#include "app/linha_comando.h"

#include <getopt.h>

#include <array>

namespace kova::app {

const char* const kUso =
    "Uso: renovador [ok|VELTA|-] [mosken|-] [/instalar_servico|/instalar_aplicacao]\n"
    "     renovador --agendado | --servico | --estado | /INSTALL | /UNINSTALL | --version | --help\n"
    "     renovador --agenda [DIAS HORÁRIOS]\n"
    "     (com qualquer uma delas, --pasta PASTA)\n"
    "\n"
    "Sem opção, abre a janela do atualizador (é preciso uma tela gráfica: DISPLAY ou\n"
    "WAYLAND_DISPLAY). As palavras da janela, pela posição:\n"
    "  1ª  ok                    abre mais uma janela mesmo com outra já aberta;\n"
    "      VELTA                 o módulo principal consultado é o do VELTA\n"
    "  2ª  mosken                modo de desenvolvimento: não consulta o módulo principal\n"
    "  3ª  /instalar_servico     instala o agendamento como serviço, se ainda não houver um\n"
    "      /instalar_aplicacao   instala o agendamento como aplicação (início da sessão)\n"
    "  Uma palavra que não interessa pode ser qualquer outra (por exemplo \"-\").\n"
    "\n"
    "Opções:\n"
    "  --agendado     verifica as atualizações sem janela, como uma execução agendada:\n"
    "                 baixa e instala o que mudou, escreve o histórico na saída padrão\n"
    "                 e na pasta DownloadLog; termina com 0 sem erros, 1 com erros e 2\n"
    "                 quando outra execução está em andamento na mesma instalação\n"
    "  --servico      o serviço de agendamento: a cada minuto lê a agenda do KOVA.INI e,\n"
    "                 no horário marcado, executa como --agendado; termina com SIGTERM\n"
    "                 depois de concluir a execução em andamento\n"
    "  --estado       mostra a última verificação agendada (--agendado, o serviço ou a\n"
    "                 aplicação na bandeja): quando, o resultado e os arquivos com\n"
    "                 falha, e a próxima da agenda; termina com 0 se deu certo, 1 se\n"
    "                 falhou e 3 se não houve nenhuma no intervalo da agenda mais um dia\n"
    "  --agenda [DIAS HORÁRIOS]\n"
    "                 sem argumentos, mostra a agenda do KOVA.INI e a próxima verificação;\n"
    "                 com eles, grava a agenda como a janela, por exemplo\n"
    "                 --agenda SEG,QUA 08:30,12:00 (dias DOM SEG TER QUA QUI SEX SAB;\n"
    "                 horários HH:MM em meias horas; \"\" para nenhum); termina com 1 se\n"
    "                 a agenda não pode ser executada e com 2 se um valor não é válido\n"
    "  /INSTALL       instala o serviço (unidade do systemd, veja [SERVICO] no renovador.ini)\n"
    "  /UNINSTALL     desinstala o serviço\n"
    "  --pasta PASTA  a pasta da instalação do KOVA (a do KOVA.INI e dos módulos); sem\n"
    "                 ela, a pasta do programa ou, instalado pelo pacote, [INSTALACAO]\n"
    "                 Pasta= em /etc/kova-renovador/renovador.ini\n"
    "  -V, --version  mostra a versão do atualizador\n"
    "  -h, --help     mostra esta ajuda\n"
    "\n"
    "Códigos de saída: 0 sucesso; 1 falha; 2 linha de comando inválida (ou, com\n"
    "--agendado, outra execução em andamento); 3 (--estado) nenhuma verificação recente.\n";

namespace {

// --agenda is declared without an argument because its days and times arrive as two positional
// words, counted after the loop. The all-null last entry ends the table for getopt_long.
const std::array<option, 8> kOpcoes = {{{"agendado", no_argument, nullptr, 'a'},
                                        {"pasta", required_argument, nullptr, 'p'},
                                        {"servico", no_argument, nullptr, 's'},
                                        {"estado", no_argument, nullptr, 'e'},
                                        {"agenda", no_argument, nullptr, 'g'},
                                        {"version", no_argument, nullptr, 'V'},
                                        {"help", no_argument, nullptr, 'h'},
                                        {nullptr, 0, nullptr, 0}}};

// Only codes that passed the checks in the loop reach here, so the default case stands for 'h'
// alone.
Modo ModoDaOpcao(int c) {
  switch (c) {
    case 'a':
      return Modo::Agendado;
    case 's':
      return Modo::Servico;
    case 'e':
      return Modo::Estado;
    case 'g':
      return Modo::Agenda;
    case 'V':
      return Modo::Versao;
    default:
      return Modo::Ajuda;
  }
}

// A refused line keeps no words and no folder, so callers see only the mode and the message.
LinhaComando Recusa(std::string erro) { return {Modo::Invalido, {}, std::move(erro), {}}; }

// The service program's words stand alone, as the first argument.
Modo ModoDaPalavra(const std::string& palavra) {
  // The match is exact and case-sensitive; any other first word, "-" included, leaves the window
  // mode.
  if (palavra == "/INSTALL") return Modo::Instala;
  if (palavra == "/UNINSTALL") return Modo::Desinstala;
  return Modo::Janela;
}

}  // namespace

LinhaComando InterpretaLinhaComando(int argc, char** argv) {
  // getopt_long moves the words behind the options: it works on a copy.
  std::vector<char*> args(argv, argv + argc);
  // getopt_long expects argv[argc] to be null, and the copy keeps that.
  args.push_back(nullptr);
  std::vector<Modo> modos;
  std::string pasta;
  // With opterr at 0, getopt_long prints nothing itself. The leading ':' in the option string
  // makes a missing value return ':' instead of '?', so the two refusals can be told apart.
  opterr = 0;
  optind = 0;  // glibc: start over
  for (int c; (c = getopt_long(argc, args.data(), ":hV", kOpcoes.data(), nullptr)) != -1;) {
    if (c == '?' || c == ':') {
      // A long option has been passed over; a short one is named by optopt.
      const std::string anterior = args[optind - 1];
      // An unknown long option leaves optopt at 0, but a long option missing its value sets optopt
      // to its code, so the '--' prefix test is needed as well. For example, a trailing --pasta
      // gives "falta o valor de --pasta", and -x gives "opção desconhecida: -x".
      const bool longa = anterior.rfind("--", 0) == 0 || optopt == 0;
      const std::string opcao = longa ? anterior : std::string("-") + static_cast<char>(optopt);
      if (c == ':') return Recusa("falta o valor de " + opcao);
      return Recusa("opção desconhecida: " + opcao);
    }
    if (c == 'p') {
      // A second --pasta is refused whatever its value; a first one with an empty value is refused
      // as empty.
      if (!pasta.empty() || !*optarg) return Recusa(pasta.empty() ? "--pasta vazia" : "--pasta repetida");
      pasta = optarg;
      continue;
    }
    // Every switch is kept, repeats included, so --agendado --agendado is refused below just like
    // two different switches.
    modos.push_back(ModoDaOpcao(c));
  }
  LinhaComando r;
  r.pasta = pasta;
  // After the permutation, the words are the arguments from optind on.
  for (int i = optind; i < argc; ++i) r.posicionais.emplace_back(args[i]);
  if (modos.size() > 1) return Recusa("use uma opção de cada vez");
  if (!modos.empty()) {
    r.modo = modos.front();
    // --agenda takes none or two words, and every other switch takes none. For example, --agenda
    // SEG passes this limit but is refused as incomplete just below.
    const std::size_t permitidos = r.modo == Modo::Agenda ? 2 : 0;
    if (r.posicionais.size() > permitidos) return Recusa("argumento a mais: " + r.posicionais[permitidos]);
    if (r.posicionais.size() == 1)
      return Recusa("--agenda pede os dias e os horários, por exemplo: --agenda SEG,QUA 08:30,12:00");
    return r;
  }
  if (!r.posicionais.empty()) r.modo = ModoDaPalavra(r.posicionais.front());
  // The window reads up to three words, while /INSTALL and /UNINSTALL stand alone, so /INSTALL x
  // is refused naming x.
  const std::size_t maximo = r.modo == Modo::Janela ? 3 : 1;
  if (r.posicionais.size() > maximo) return Recusa("argumento a mais: " + r.posicionais[maximo]);
  return r;
}

}  // namespace kova::app

#include "app/linha_comando.h"

#include <getopt.h>

#include <array>

namespace kova::app {

const char* const kUso =
    "Uso: renovador [ok|VELTA|-] [mosken|-] [/instalar_servico|/instalar_aplicacao]\n"
    "     renovador --agendado | --servico | /INSTALL | /UNINSTALL | --version | --help\n"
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
    "  /INSTALL       instala o serviço (unidade do systemd, veja [SERVICO] no renovador.ini)\n"
    "  /UNINSTALL     desinstala o serviço\n"
    "  -V, --version  mostra a versão do atualizador\n"
    "  -h, --help     mostra esta ajuda\n"
    "\n"
    "Códigos de saída: 0 sucesso; 1 falha; 2 linha de comando inválida (ou, com\n"
    "--agendado, outra execução em andamento).\n";

namespace {

const std::array<option, 5> kOpcoes = {{{"agendado", no_argument, nullptr, 'a'},
                                        {"servico", no_argument, nullptr, 's'},
                                        {"version", no_argument, nullptr, 'V'},
                                        {"help", no_argument, nullptr, 'h'},
                                        {nullptr, 0, nullptr, 0}}};

Modo ModoDaOpcao(int c) {
  switch (c) {
    case 'a':
      return Modo::Agendado;
    case 's':
      return Modo::Servico;
    case 'V':
      return Modo::Versao;
    default:
      return Modo::Ajuda;
  }
}

LinhaComando Recusa(std::string erro) { return {Modo::Invalido, {}, std::move(erro)}; }

// The service program's words stand alone, as the first argument.
Modo ModoDaPalavra(const std::string& palavra) {
  if (palavra == "/INSTALL") return Modo::Instala;
  if (palavra == "/UNINSTALL") return Modo::Desinstala;
  return Modo::Janela;
}

}  // namespace

LinhaComando InterpretaLinhaComando(int argc, char** argv) {
  // getopt_long moves the words behind the options: it works on a copy.
  std::vector<char*> args(argv, argv + argc);
  args.push_back(nullptr);
  std::vector<Modo> modos;
  opterr = 0;
  optind = 0;  // glibc: start over
  for (int c; (c = getopt_long(argc, args.data(), ":hV", kOpcoes.data(), nullptr)) != -1;) {
    if (c == '?' || c == ':') {
      // A long option has been passed over; a short one is named by optopt.
      const std::string anterior = args[optind - 1];
      const bool longa = anterior.rfind("--", 0) == 0 || optopt == 0;
      const std::string opcao = longa ? anterior : std::string("-") + static_cast<char>(optopt);
      return Recusa("opção desconhecida: " + opcao);
    }
    modos.push_back(ModoDaOpcao(c));
  }
  LinhaComando r;
  for (int i = optind; i < argc; ++i) r.posicionais.emplace_back(args[i]);
  if (modos.size() > 1) return Recusa("use uma opção de cada vez");
  if (!modos.empty()) {
    if (!r.posicionais.empty()) return Recusa("argumento a mais: " + r.posicionais.front());
    r.modo = modos.front();
    return r;
  }
  if (!r.posicionais.empty()) r.modo = ModoDaPalavra(r.posicionais.front());
  const std::size_t maximo = r.modo == Modo::Janela ? 3 : 1;
  if (r.posicionais.size() > maximo) return Recusa("argumento a mais: " + r.posicionais[maximo]);
  return r;
}

}  // namespace kova::app

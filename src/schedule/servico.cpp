#include "schedule/servico.h"

#include "errors/erro.h"
#include "platform/arquivo_inteiro.h"
#include "platform/arquivos.h"
#include "platform/codificacao.h"
#include "platform/processo.h"

namespace kova::schedule {

using platform::AspasShell;

namespace fs = std::filesystem;

namespace {

// Lower and upper half blocks, 59 of each.
std::string Faixa(const char* bloco) {
  std::string r;
  for (int i = 0; i < 59; ++i) r += bloco;
  return r;
}

// Systemd's quoting of the program path: '\' and '"' escaped, '%' doubled. The
// program's own path is not subject to "$" expansion, so '$' stays single.
std::string AspasSystemd(const std::string& s) {
  // systemd refuses these in a program's path, however quoted.
  if (s.find_first_of("\"'\\") != std::string::npos) throw errors::Erro(std::string(kCaminhoRecusadoSystemd) + s);
  std::string r = "\"";
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) throw errors::Erro("Caminho inválido para o serviço: " + s);
    if (c == '\\' || c == '"') r += '\\';
    if (c == '%') r += c;
    r += c;
  }
  return r + "\"";
}

std::string SemQuebras(const std::string& s) {
  if (s.find_first_of("\r\n") != std::string::npos) throw errors::Erro("Caminho inválido para o serviço: " + s);
  std::string r;
  for (char c : s) r += c == '%' ? std::string("%%") : std::string(1, c);
  return r;
}

// One step: its banner, its command, and on a non-zero status its error line
// and the failure end.
std::string Passo(const std::string& aguarde, const std::string& comando, const std::string& erro) {
  return "echo '" + aguarde + "'\necho\n\n" + comando + " || { echo '" + erro + "'; ERRO; }\n\n";
}

struct Falha {
  const char* marca;
  const char* mensagem;
};
const Falha kFalhas[] = {
    {"ERRO AO INSTALAR O SERVICO", "Serviço não pode ser instalado com êxito!"},
    {"ERRO AO INICIAR O SERVICO", "Serviço não pode ser iniciado com êxito!"},
    {"ERRO AO DESINSTALAR O SERVICO", "Serviço não pode ser desinstalado com êxito!"},
    {"ERRO AO FINALIZAR O SERVICO", "Serviço não pode ser finalizado com êxito!"},
};

void Aviso(platform::PortaUI& ui, const std::string& texto, bool semDono) {
  platform::Mensagem m{texto, "ATENÇÃO", platform::Icone::Informacao};
  m.semDono = semDono;
  ui.caixaMensagem(m);
}

// The sandbox its job allows. It writes the installation's folders, wherever
// KOVA.INI and downloadftp.ini put them, and the embedded database: the file
// system stays writable outside the system folders. It reaches the network and
// the local Firebird server, sees every process (the server program's check,
// the accelerator's end), and runs installers under Wine (32-bit system calls,
// the LDT, writable memory that runs, the Wine prefix in root's home).
const char* const kProtecoes =
    "NoNewPrivileges=yes\n"
    "PrivateTmp=yes\n"
    "PrivateDevices=yes\n"
    "ProtectSystem=full\n"
    "ProtectKernelTunables=yes\n"
    "ProtectKernelModules=yes\n"
    "ProtectKernelLogs=yes\n"
    "ProtectControlGroups=yes\n"
    "ProtectClock=yes\n"
    "ProtectHostname=yes\n"
    "RestrictRealtime=yes\n"
    "RestrictSUIDSGID=yes\n"
    "RestrictNamespaces=yes\n"
    "LockPersonality=yes\n"
    "KeyringMode=private\n"
    "UMask=0022\n"
    "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6 AF_NETLINK\n"
    "CapabilityBoundingSet=CAP_CHOWN CAP_DAC_OVERRIDE CAP_DAC_READ_SEARCH CAP_FOWNER CAP_FSETID CAP_KILL\n"
    "SystemCallFilter=@system-service @cpu-emulation\n"
    "SystemCallFilter=~@mount @swap @reboot @raw-io @module @obsolete @clock\n"
    "SystemCallErrorNumber=EPERM\n";

}  // namespace

std::string TextoUnidadeServico(const fs::path& executavel, std::chrono::seconds parada) {
  return std::string("[Unit]\n") + "Description=" + kDescricaoServico +
         "\n"
         "Wants=network-online.target\n"
         "After=network-online.target\n"
         "\n"
         "[Service]\n"
         // READY once the service runs; its status line shows the next and the last run.
         "Type=notify\n"
         "ExecStart=" +
         AspasSystemd(executavel.string()) + " --servico\n" +
         "WorkingDirectory=" + SemQuebras(executavel.parent_path().string()) +
         "\n"
         "Restart=on-failure\n"
         "RestartSec=60\n"
         // A stop lets the file in hand and a running installer end (each has
         // its own bound), so no module is left half replaced; no longer.
         "KillMode=mixed\n"
         "TimeoutStopSec=" +
         std::to_string(parada.count()) + "s\n" + kProtecoes +
         "\n"
         "[Install]\n"
         "WantedBy=multi-user.target\n";
}

std::string TextoComplementoServico(const fs::path& executavel, std::chrono::seconds parada, const std::string& pasta) {
  const std::string semBarra = pasta.size() > 1 && pasta.back() == '/' ? pasta.substr(0, pasta.size() - 1) : pasta;
  return "[Service]\n"
         "ExecStart=\n"
         "ExecStart=" +
         AspasSystemd(executavel.string()) + " --servico --pasta " + AspasSystemd(semBarra) +
         "\n"
         "WorkingDirectory=" +
         SemQuebras(semBarra) + "\nTimeoutStopSec=" + std::to_string(parada.count()) + "s\n";
}

int InstalaServico(const platform::GerenciadorServicos& g, const std::string& textoUnidade, std::string& erro) {
  try {
    g.Instala(kNomeServico, textoUnidade);
    return 0;
  } catch (const std::exception& e) {
    erro = std::string("O serviço \"") + kNomeServico + "\" não pôde ser instalado.\n" + e.what();
    return 1;
  }
}

int DesinstalaServico(const platform::GerenciadorServicos& g, std::string& erro) {
  try {
    g.Desinstala(kNomeServico);
    return 0;
  } catch (const std::exception& e) {
    erro = std::string("O serviço \"") + kNomeServico + "\" não pôde ser desinstalado.\n" + e.what();
    return 1;
  }
}

std::string TextoScriptServico(const PassosServico& passos, const fs::path& caminhoArq, const std::string& gerenciador,
                               const std::string& servico) {
  const std::string faixaBaixa = "echo " + Faixa("\xe2\x96\x84") + "\n";
  const std::string faixaAlta = "echo " + Faixa("\xe2\x96\x80") + "\n";
  // The name is a shell word of its own: nothing in it is expanded.
  const std::string programa = "\"$d_cam\"/" + AspasShell(caminhoArq.filename().string());
  const std::string manager = AspasShell(gerenciador);
  std::string s = "#!/bin/sh\n\nERRO() {\necho\n" + faixaBaixa + "echo '" + std::string(14, ' ') +
                  "!!!  Ocorreram problemas  !!!" + std::string(16, ' ') + "'\n" + faixaAlta + "exit 1\n}\n\n";
  s += "d_cam=" + AspasShell(caminhoArq.parent_path().string()) + "\n\ncd \"$d_cam\"\n\necho\n\n";
  if (passos.instala)
    s += Passo("Aguarde... Instalando Servico !", programa + " /INSTALL", "Erro ao instalar o servico...");
  if (passos.inicia)
    s += Passo("Aguarde... Iniciando Servico !", manager + " start " + AspasShell(servico),
               "Erro ao iniciar o servico...");
  if (passos.para)
    s += Passo("Aguarde... Finalizando Servico !", manager + " stop " + AspasShell(servico),
               "Erro ao finalizar o servico...");
  if (passos.desinstala)
    s += Passo("Aguarde... Desinstalando Servico !", programa + " /UNINSTALL", "Erro ao desinstalar o servico...");
  s += "echo\n" + faixaBaixa + "echo '" + std::string(9, ' ') + "!!!  Operacao concluida com exito  !!!" +
       std::string(12, ' ') + "'\n" + faixaAlta + "exit 0\n";
  return s;
}

std::string TextoBatServico(const PassosServico& passos, const std::string& pastaCurta, const fs::path& caminhoArq,
                            const std::string& servico) {
  // cmd.exe would read these in "set d_cam=..." as commands, variables or escapes.
  if (pastaCurta.find_first_of("%\"&|<>^\r\n") != std::string::npos)
    throw errors::Erro(std::string(kCaminhoRecusadoCmd) + pastaCurta);
  // The name after the last separator of either system (a Windows path reads the same here on Linux).
  const std::string caminho = caminhoArq.string();
  const std::string F = caminho.substr(caminho.find_last_of("\\/") + 1);
  std::string s = "@echo off\r\n\r\nset d_cam=" + pastaCurta + "\r\n\r\ncd \"%d_cam%\"\r\n\r\necho.\r\n\r\n";
  const auto passo = [&s](const std::string& aguarde, const std::string& comando, const std::string& erro) {
    s += aguarde + "\r\necho.\r\n\r\n" + comando + "\r\n\r\nif errorlevel 1 echo " + erro +
         "\r\nif errorlevel 1 goto :ERRO\r\n";
  };
  if (passos.instala)
    passo("echo Aguarde... Instalando Servico !", "\"%d_cam%\\" + F + "\" /INSTALL", "Erro ao instalar o servico...");
  if (passos.inicia)
    passo("if errorlevel 1 echo Aguarde... Iniciando Servico !", "NET START " + servico,
          "Erro ao iniciar o servico...");
  if (passos.para)
    passo("if errorlevel 1 echo Aguarde... Finalizando Servico !", "NET STOP " + servico,
          "Erro ao finalizar o servico...");
  if (passos.desinstala)
    passo("echo Aguarde... Desinstalando Servico !", "\"%d_cam%\\" + F + "\" /UNINSTALL",
          "Erro ao desinstalar o servico...");
  const std::string baixa = "echo " + Faixa("\xc3\x9c") + "\r\n", alta = "echo " + Faixa("\xc3\x9f") + "\r\n";
  s += "\r\nif errorlevel 1 goto :ERRO\r\necho.\r\n" + baixa + "echo" + std::string(10, ' ') +
       "!!!  Operacao concluida com exito  !!!" + std::string(12, ' ') + "\r\n" + alta + "goto :FIM\r\n\r\n";
  s += ":ERRO\r\n\r\necho.\r\n" + baixa + "echo" + std::string(15, ' ') + "!!!  Ocorreram problemas  !!!" +
       std::string(16, ' ') + "\r\n" + alta + "goto :FIM\r\n\r\n";
  return s + ":FIM\r\n\r\n\r\nexit\r\n";
}

bool GERA_BAT_SERVICO(platform::PortaUI& ui, const PassosServico& passos, const fs::path& caminhoArq,
                      const std::string& arquivoBat, const std::string& gerenciador, const std::string& servico) {
  if (!platform::ArquivoExiste(caminhoArq)) {
    Aviso(ui, "A aplicativo \"" + caminhoArq.string() + "\" não foi encontrado!", false);
    return false;
  }
  if (!platform::kScriptsEmLote) {
    platform::GravaArquivoInteiro(caminhoArq.parent_path() / arquivoBat,
                                  TextoScriptServico(passos, caminhoArq, gerenciador, servico), 0700);
    return true;
  }
  // Where the folder has no short form its full name serves.
  std::string pasta = platform::CaminhoCurto(caminhoArq.parent_path());
  if (pasta.empty()) pasta = caminhoArq.parent_path().string();
  platform::GravaArquivoInteiro(fs::path(pasta) / arquivoBat,
                                platform::Utf8ParaWin1252(TextoBatServico(passos, pasta, caminhoArq, servico)), 0600);
  return true;
}

std::string ExecutaComandoNoMemo(const std::vector<std::string>& comando, JanelaComando& janela,
                                 platform::PortaUI& ui) {
  int posicao = 0, maximo = 258;
  janela.Progresso(0, maximo);
  janela.Limpa();
  // Whole lines go to the memo as they come: a line feed is never part of a
  // multi-byte character, and a CR LF stays in one piece.
  std::string pendente, saida;
  const auto entrega = [&](std::size_t fim) {
    if (fim == 0) return;
    const std::string texto = platform::SaidaDoConsole(pendente.substr(0, fim));
    pendente.erase(0, fim);
    saida += texto;
    janela.Acrescenta(texto);
    ui.processMessages();
  };
  platform::ExecutaCapturando(
      comando, "",
      [&] {
        if (posicao == maximo - 15) maximo += 45;
        janela.Progresso(++posicao, maximo);
        ui.processMessages();
      },
      [&](std::string_view pedaco) {
        pendente += pedaco;
        const auto linha = pendente.rfind('\n');
        if (linha != std::string::npos) entrega(linha + 1);
      });
  entrega(pendente.size());
  janela.Progresso(maximo, maximo);
  return saida;
}

bool EXECUTA_BAT_SERVICO(platform::PortaUI& ui, const fs::path& caminhoArqBat, JanelaComando& janela) {
  if (!platform::ArquivoExiste(caminhoArqBat)) {
    Aviso(ui, "O arquivo \"" + caminhoArqBat.string() + "\" não foi encontrado!", true);
    return false;
  }
  janela.Mostra();
  const std::string saida = ExecutaComandoNoMemo(platform::ComandoScript(caminhoArqBat), janela, ui);
  ui.processMessages();
  const std::string texto = platform::Maiusculas(saida);
  bool ok = texto.find("OCORRERAM PROBLEMAS") == std::string::npos;
  if (!ok) {
    std::string mensagem = "Ocorreram problemas!";
    for (const auto& f : kFalhas) {
      if (texto.find(f.marca) == std::string::npos) continue;
      mensagem = f.mensagem;
      break;
    }
    Aviso(ui, mensagem, true);
  }
  janela.Fecha();
  std::error_code ec;
  std::filesystem::remove(caminhoArqBat, ec);
  return ok;
}

}  // namespace kova::schedule

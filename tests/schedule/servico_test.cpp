// The service scripts byte for byte, how their output is judged, and the
// installation of the schedule in both modes: temporary XDG folders, the real
// updater as service program, the stand-in service manager of tools/peers.
#include "schedule/servico.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "agendado/servico.h"
#include "errors/erro.h"
#include "fake_ui.h"
#include "platform/arquivos.h"
#include "platform/codificacao.h"
#include "platform/processo.h"
#include "schedule/autostart.h"
#include "temp_dir.h"

namespace kova::schedule {
namespace {

namespace fs = std::filesystem;
using testes::FakeUI;
using testes::PastaTemp;

// Records what the command window is asked to do: Mostra and Fecha are counted, Progresso keeps
// the last position and maximum, and Limpa empties memo while tudo keeps every text ever appended.
class JanelaRegistra : public JanelaComando {
 public:
  std::string memo, tudo;  // the memo, and every output shown since the start
  int mostrada = 0, fechada = 0, maximo = 0, posicao = 0;
  void Mostra() override { ++mostrada; }
  void Progresso(int p, int m) override { posicao = p, maximo = m; }
  void Limpa() override { memo.clear(); }
  void Acrescenta(const std::string& t) override { memo += t, tudo += t; }
  void Fecha() override { ++fechada; }
};

// Concatenates s n times; zero or a negative n gives an empty string.
std::string Repete(const char* s, int n) {
  std::string r;
  while (n-- > 0) r += s;
  return r;
}

// Banner lines of 59 half-block characters that frame the final message of each shell script.
const std::string kBaixa = "echo " + Repete("▄", 59) + "\n";
const std::string kAlta = "echo " + Repete("▀", 59) + "\n";
// Common head of every script: ERRO prints the problems banner and exits 1; the folder "/opt/kova
// '8'" is single-quoted with each inner quote written as '\'' so the shell never reads it as code.
const std::string kInicio = "#!/bin/sh\n\nERRO() {\necho\n" + kBaixa +
                            "echo '              !!!  Ocorreram problemas  !!!                '\n" + kAlta +
                            "exit 1\n}\n\nd_cam='/opt/kova '\\''8'\\'''\n\ncd \"$d_cam\"\n\necho\n\n";
// Common tail: the success banner and exit 0, reached only when no step called ERRO.
const std::string kFim =
    "echo\n" + kBaixa + "echo '         !!!  Operacao concluida com exito  !!!            '\n" + kAlta + "exit 0\n";

// The four scripts share head and tail; each step runs the program from "$d_cam" with /INSTALL or
// /UNINSTALL, or calls the service manager with start or stop, and any failure prints its message
// and calls ERRO.
TEST(TextoScriptServico, OsQuatroScriptsByteAByte) {
  struct Caso {
    PassosServico passos;
    std::string passo;
  };
  const std::vector<Caso> casos = {
      {{.instala = true},
       "echo 'Aguarde... Instalando Servico !'\necho\n\n\"$d_cam\"/'renovador' /INSTALL || { echo 'Erro ao instalar o "
       "servico...'; ERRO; }\n\n"},
      {{.inicia = true},
       "echo 'Aguarde... Iniciando Servico !'\necho\n\n'systemctl' start 'download_kova8_sv' || { echo 'Erro ao "
       "iniciar o servico...'; ERRO; }\n\n"},
      {{.para = true},
       "echo 'Aguarde... Finalizando Servico !'\necho\n\n'systemctl' stop 'download_kova8_sv' || { echo 'Erro ao "
       "finalizar o servico...'; ERRO; }\n\n"},
      {{.desinstala = true},
       "echo 'Aguarde... Desinstalando Servico !'\necho\n\n\"$d_cam\"/'renovador' /UNINSTALL || { echo 'Erro ao "
       "desinstalar o servico...'; ERRO; }\n\n"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(TextoScriptServico(c.passos, "/opt/kova '8'/renovador", "systemctl", kNomeServico),
              kInicio + c.passo + kFim);
}

// The batch files of the Windows service program, written independently of
// the generator: the common head and tail, and each step in between.
TEST(TextoBatServico, OsQuatroArquivosByteAByte) {
  // The batch head takes the folder exactly as passed, here a short 8.3 path, not the long path of
  // the program.
  const std::string cabeca =
      "@echo off\r\n\r\nset d_cam=C:\\KOVA8~1\\DOWNLO~1\r\n\r\ncd \"%d_cam%\"\r\n\r\necho.\r\n\r\n";
  // UTF-8 banner characters; their Windows-1252 bytes are checked at the end.
  const std::string baixa = "echo " + Repete("\xc3\x9c", 59) + "\r\n", alta = "echo " + Repete("\xc3\x9f", 59) + "\r\n";
  // Shared tail: an errorlevel of 1 jumps to :ERRO, otherwise the success banner is printed; both
  // routes end at :FIM.
  const std::string cauda = "\r\nif errorlevel 1 goto :ERRO\r\necho.\r\n" + baixa +
                            "echo          !!!  Operacao concluida com exito  !!!            \r\n" + alta +
                            "goto :FIM\r\n\r\n:ERRO\r\n\r\necho.\r\n" + baixa +
                            "echo               !!!  Ocorreram problemas  !!!                \r\n" + alta +
                            "goto :FIM\r\n\r\n:FIM\r\n\r\n\r\nexit\r\n";
  struct Caso {
    PassosServico passos;
    std::string passo;
  };
  const std::vector<Caso> casos = {
      {{.instala = true},
       "echo Aguarde... Instalando Servico !\r\necho.\r\n\r\n\"%d_cam%\\DOWNLOAD_KOVA8_SV.exe\" /INSTALL\r\n\r\n"
       "if errorlevel 1 echo Erro ao instalar o servico...\r\nif errorlevel 1 goto :ERRO\r\n"},
      {{.inicia = true},
       "if errorlevel 1 echo Aguarde... Iniciando Servico !\r\necho.\r\n\r\nNET START DOWNLOAD_KOVA8_SV\r\n\r\n"
       "if errorlevel 1 echo Erro ao iniciar o servico...\r\nif errorlevel 1 goto :ERRO\r\n"},
      {{.para = true},
       "if errorlevel 1 echo Aguarde... Finalizando Servico !\r\necho.\r\n\r\nNET STOP DOWNLOAD_KOVA8_SV\r\n\r\n"
       "if errorlevel 1 echo Erro ao finalizar o servico...\r\nif errorlevel 1 goto :ERRO\r\n"},
      {{.desinstala = true},
       "echo Aguarde... Desinstalando Servico !\r\necho.\r\n\r\n\"%d_cam%\\DOWNLOAD_KOVA8_SV.exe\" /UNINSTALL\r\n\r\n"
       "if errorlevel 1 echo Erro ao desinstalar o servico...\r\nif errorlevel 1 goto :ERRO\r\n"},
  };
  for (const auto& c : casos) {
    // The program runs as %d_cam% plus the file name, so the folder argument, not the long program
    // path, decides what the batch file calls.
    const std::string texto = TextoBatServico(c.passos, "C:\\KOVA8~1\\DOWNLO~1",
                                              "C:\\Kova 8\\Download KOVA\\DOWNLOAD_KOVA8_SV.exe", kNomeServicoNet);
    EXPECT_EQ(texto, cabeca + c.passo + cauda);
  }
  // A folder that cmd.exe would read as commands or variables is refused.
  for (const char* pasta : {"C:\\KOVA&CIA", "C:\\KOVA%PATH%", "C:\\A^B", "C:\\A|B", "C:\\A>B"})
    EXPECT_THROW(
        TextoBatServico({.instala = true}, pasta, std::string(pasta) + "\\DOWNLOAD_KOVA8_SV.exe", kNomeServicoNet),
        errors::Erro)
        << pasta;
  // On disk the banners are the ANSI bytes 0xDC and 0xDF, shown by the console as half blocks.
  EXPECT_EQ(platform::Utf8ParaWin1252(baixa), "echo " + std::string(59, '\xdc') + "\r\n");
  // Converting to Windows-1252 turns each banner character into one byte, 59 of them per line.
  EXPECT_EQ(platform::Utf8ParaWin1252(alta), "echo " + std::string(59, '\xdf') + "\r\n");
}

// The service's APPDATA: the installing user's, named in the KOVA.INI of the
// program's folder, when there is one; the process's otherwise.
TEST(AmbienteServico, AppDataDoUsuarioQueInstalou) {
  // Base environment the service would inherit; any variable it lacks, such as HOME, must stay
  // absent.
  const platform::AmbienteFixo base({{"APPDATA", "/servico/appdata"}, {"USERDOMAIN", "CASA"}});
  struct Caso {
    const char* kovaIni;  // nullptr: no file
    const char* appdata;
  };
  // Section and key match in any case and the value is trimmed; an empty value, another section or
  // no KOVA.INI at all falls back to the base APPDATA.
  const Caso casos[] = {
      {"[COFIG]\r\nDOWNLOAD_SV_APPDATA=  /home/maria/.appdata \r\n", "/home/maria/.appdata"},
      {"[cofig]\r\ndownload_sv_appdata=/home/ana\r\n", "/home/ana"},
      {"[COFIG]\r\nDOWNLOAD_SV_APPDATA=\r\n", "/servico/appdata"},
      {"[KOVA]\r\nTERMINAL_SERVICES=S\r\n", "/servico/appdata"},
      {nullptr, "/servico/appdata"},
  };
  for (const auto& c : casos) {
    PastaTemp pasta;
    if (c.kovaIni) pasta.escreve("kova.ini", c.kovaIni);
    const agendado::AmbienteServico amb(pasta.comBarra(), base);
    EXPECT_EQ(amb.variavel("APPDATA"), c.appdata) << (c.kovaIni ? c.kovaIni : "(sem KOVA.INI)");
    EXPECT_EQ(amb.variavel("USERDOMAIN"), "CASA");
    EXPECT_EQ(amb.variavel("HOME"), std::nullopt);
  }
}

// Runs a script of one step over a program that ends with `codigo`.
std::string SaidaDoPasso(const PastaTemp& pasta, int codigo) {
  pasta.escreve("prog", "#!/bin/sh\necho \"prog $1\"\nexit " + std::to_string(codigo) + "\n");
  fs::permissions(pasta / "prog", fs::perms::owner_all);
  FakeUI ui;
  JanelaRegistra janela;
  // The generated script must be owner-only (rwx------), and after running it is deleted whatever
  // the result.
  EXPECT_TRUE(GERA_BAT_SERVICO(ui, {.instala = true}, pasta / "prog", "s.sh", "systemctl", kNomeServico));
  EXPECT_EQ(fs::status(pasta / "s.sh").permissions() & fs::perms::all, fs::perms::owner_all);
  // Success only when the program exits 0; a failure shows one box naming the install step, and
  // the window is shown and closed once with progress ending at its maximum.
  EXPECT_EQ(EXECUTA_BAT_SERVICO(ui, pasta / "s.sh", janela), codigo == 0);
  EXPECT_FALSE(fs::exists(pasta / "s.sh"));
  EXPECT_EQ(ui.textos(), codigo == 0 ? std::vector<std::string>{}
                                     : std::vector<std::string>{"Serviço não pode ser instalado com êxito!"});
  EXPECT_EQ(janela.mostrada, 1);
  EXPECT_EQ(janela.fechada, 1);
  EXPECT_EQ(janela.posicao, janela.maximo);
  return janela.memo;
}

// With exit 0 the memo holds the script's echo lines and the success banner; with exit 3 the "|| {
// ...; ERRO; }" branch adds the step's error line and the problems banner.
TEST(EXECUTA_BAT_SERVICO, SaidaDoScriptEJulgamento) {
  PastaTemp pasta;
  EXPECT_EQ(SaidaDoPasso(pasta, 0), "\nAguarde... Instalando Servico !\n\nprog /INSTALL\n\n" + Repete("▄", 59) +
                                        "\n         !!!  Operacao concluida com exito  !!!            \n" +
                                        Repete("▀", 59) + "\n");
  EXPECT_EQ(SaidaDoPasso(pasta, 3),
            "\nAguarde... Instalando Servico !\n\nprog /INSTALL\nErro ao instalar o servico...\n\n" + Repete("▄", 59) +
                "\n              !!!  Ocorreram problemas  !!!                \n" + Repete("▀", 59) + "\n");
}

// The result comes from the text the script prints, not its exit status: exit 7 with no output
// succeeds, while "ocorreram problemas" in any case fails even after exit 0.
TEST(EXECUTA_BAT_SERVICO, SoOTextoDaSaidaDecide) {
  PastaTemp pasta;
  struct Caso {
    std::string script;
    bool ok;
    std::vector<std::string> caixas;
  };
  // When an error line names a step, its box replaces the generic "Ocorreram problemas!" one, as
  // the third case shows with finalizing.
  const std::vector<Caso> casos = {
      {"", true, {}},                                                               // no output at all
      {"echo 'x ocorreram PROBLEMAS'\nexit 0\n", false, {"Ocorreram problemas!"}},  // any case, whatever the status
      {"echo 'ocorreram problemas'; echo 'ERRO AO FINALIZAR O SERVICO...'\n",
       false,
       {"Serviço não pode ser finalizado com êxito!"}},
      {"exit 7\n", true, {}},
      // More than a pipe holds: read while it runs.
      {"i=0; while [ $i -lt 3000 ]; do echo 'linha de saída bem comprida para encher o cano .........'; i=$((i+1)); "
       "done\n",
       true,
       {}},
  };
  for (const auto& c : casos) {
    pasta.escreve("s.sh", c.script);
    FakeUI ui;
    JanelaRegistra janela;
    EXPECT_EQ(EXECUTA_BAT_SERVICO(ui, pasta / "s.sh", janela), c.ok) << c.script;
    EXPECT_EQ(ui.textos(), c.caixas) << c.script;
    EXPECT_FALSE(fs::exists(pasta / "s.sh"));
  }
  FakeUI ui;
  JanelaRegistra janela;
  // A missing script fails with one box that quotes its path and has no owner window.
  EXPECT_FALSE(EXECUTA_BAT_SERVICO(ui, pasta / "falta.sh", janela));
  EXPECT_EQ(ui.textos(),
            std::vector<std::string>{"O arquivo \"" + (pasta / "falta.sh").string() + "\" não foi encontrado!"});
  EXPECT_TRUE(ui.caixas[0].semDono);
}

// A machine: the program folder with the real updater, XDG folders and a unit folder.
class Instalacao : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("KOVA_BINARY_DIR");
    const char* src = std::getenv("KOVA_SOURCE_DIR");
    const fs::path renovador = fs::path(bin ? bin : "") / "src/app/renovador";
    if (!fs::exists(renovador)) GTEST_SKIP() << "renovador não compilado";
    fs::copy_file(renovador, inst / "renovador");
    gerenciador = (fs::path(src ? src : "") / "tools/peers/gerenciador_servicos.sh").string();
    inst.escreve("renovador.ini", "[SERVICO]\r\nGerenciador=" + gerenciador +
                                      "\r\nPastaUnidades=" + (maquina / "systemd").string() + "\r\n");
    ::setenv("KOVA_RENOVADOR_INI", (inst / "renovador.ini").c_str(), 1);
    ::setenv("KOVA_GERENCIADOR_REGISTRO", (maquina / "chamadas").c_str(), 1);
    Falha("");
  }
  // The variables are process-wide, so they are removed to keep later tests from seeing this
  // machine.
  void TearDown() override {
    ::unsetenv("KOVA_RENOVADOR_INI");
    ::unsetenv("KOVA_GERENCIADOR_REGISTRO");
    ::unsetenv("KOVA_GERENCIADOR_FALHA");
  }

  void Falha(const std::string& verbos) { ::setenv("KOVA_GERENCIADOR_FALHA", verbos.c_str(), 1); }

  // Machine autostart folder first and user folder second, the manager over the temporary unit
  // folder, and the copied updater as the service program.
  ContextoAutostart Contexto() {
    return {ui,
            janela,
            {maquina / "xdg/autostart", usuario / "autostart"},
            platform::GerenciadorServicos(gerenciador, maquina / "systemd"),
            inst / "renovador"};
  }

  // Reads the manager's call log and deletes it, so each check sees only the calls made since the
  // previous read.
  std::vector<std::string> Chamadas() {
    std::vector<std::string> r;
    std::ifstream f(maquina / "chamadas");
    for (std::string l; std::getline(f, l);) r.push_back(l);
    fs::remove(maquina / "chamadas");
    return r;
  }

  fs::path Unidade() const { return maquina / "systemd/download_kova8_sv.service"; }
  fs::path EntradaMaquina() const { return maquina / "xdg/autostart/download_kova8.desktop"; }
  fs::path EntradaUsuario() const { return usuario / "autostart/download_kova8.desktop"; }

  PastaTemp inst, maquina, usuario;
  std::string gerenciador;
  FakeUI ui;
  JanelaRegistra janela;
};

// Installing reloads, enables and starts the unit, whose ExecStart runs the copied updater with
// --servico from its own folder; the temporary install and start scripts are gone afterwards.
TEST_F(Instalacao, ServicoInstalaIniciaParaEDesinstala) {
  EXPECT_EQ(DetectaAgenda(Contexto()), ModoAgenda::Nenhum);
  ASSERT_TRUE(InstalaAgenda(Contexto(), ModoAgenda::Servico));
  EXPECT_TRUE(ui.caixas.empty()) << janela.memo;
  EXPECT_EQ(Chamadas(),
            (std::vector<std::string>{"daemon-reload", "enable download_kova8_sv.service", "start download_kova8_sv"}));
  const std::string unidade = PastaTemp::le(Unidade());
  EXPECT_NE(unidade.find("Description=Utilitário de Download (Serviço) - KOVA 8.0\n"), std::string::npos);
  EXPECT_NE(unidade.find("ExecStart=\"" + (inst / "renovador").string() + "\" --servico\n"), std::string::npos);
  EXPECT_NE(unidade.find("WorkingDirectory=" + inst.caminho().string() + "\n"), std::string::npos);
  EXPECT_EQ(DetectaAgenda(Contexto()), ModoAgenda::Servico);
  for (const char* s : {"DOW_SERV_INSTALL.sh", "DOW_SERV_START.sh"}) EXPECT_FALSE(fs::exists(inst / s));

  // Uninstalling stops, disables and reloads; the stop appears twice, once from the script and
  // once from /UNINSTALL.
  ASSERT_TRUE(DesinstalaAgenda(Contexto(), ModoAgenda::Servico));
  // /UNINSTALL stops a running service before it disables it.
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"stop download_kova8_sv", "stop download_kova8_sv.service",
                                                  "disable download_kova8_sv.service", "daemon-reload"}));
  EXPECT_FALSE(fs::exists(Unidade()));
  EXPECT_EQ(DetectaAgenda(Contexto()), ModoAgenda::Nenhum);
}

// The packaged programs configure the package's unit with a drop-in (the suite's
// folder, the stop bound) and enable it; removal takes only that drop-in.
TEST_F(Instalacao, PacoteConfiguraAUnidadeDoPacoteComAPasta) {
  // With the third argument true the service goes in as a drop-in under
  // download_kova8_sv.service.d instead of a unit file of its own.
  const platform::GerenciadorServicos g(gerenciador, maquina / "systemd", true);
  const fs::path complemento = maquina / "systemd/download_kova8_sv.service.d/kova-renovador.conf";
  std::string erro;
  // The folder "100%/" is written with its % doubled and its trailing slash dropped, and an empty
  // ExecStart= comes before the new one so the package's command is replaced instead of added to.
  ASSERT_EQ(InstalaServico(g,
                           TextoComplementoServico("/usr/lib/kova-renovador/renovadord", std::chrono::seconds(1500),
                                                   inst.comBarra() + "100%/"),
                           erro),
            0)
      << erro;
  EXPECT_EQ(PastaTemp::le(complemento),
            "[Service]\nExecStart=\nExecStart=\"/usr/lib/kova-renovador/renovadord\" --servico "
            "--pasta \"" +
                inst.comBarra() + "100%%\"\nWorkingDirectory=" + inst.comBarra() + "100%%\nTimeoutStopSec=1500s\n");
  EXPECT_FALSE(fs::exists(Unidade()));
  EXPECT_TRUE(g.Instalado(kNomeServico));
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"daemon-reload", "enable download_kova8_sv.service"}));
  // A double quote in the folder is refused by throwing rather than written into the drop-in.
  EXPECT_THROW(TextoComplementoServico("/usr/sbin/renovadord", std::chrono::seconds(1), "/srv/a\"b"), errors::Erro);

  // Removal deletes the drop-in and its folder when nothing else is in it.
  ASSERT_EQ(DesinstalaServico(g, erro), 0) << erro;
  EXPECT_FALSE(fs::exists(complemento.parent_path()));
  // A drop-in of the administrator's own stays, and with it the folder.
  ASSERT_EQ(InstalaServico(g, "[Service]\n", erro), 0) << erro;
  inst.escreve("x", "");
  fs::copy_file(inst / "x", complemento.parent_path() / "local.conf");
  ASSERT_EQ(DesinstalaServico(g, erro), 0) << erro;
  EXPECT_FALSE(fs::exists(complemento));
  EXPECT_TRUE(fs::exists(complemento.parent_path() / "local.conf"));
}

// What the service's files hold is valid for its reader whatever the folder's
// name: the unit for systemd (systemd-analyze verify), the scripts for the
// shell (a name is never run as a command).
TEST_F(Instalacao, NomesDePastaHostisNosArquivosDoServico) {
  // Without systemd-analyze only the refusals and the scripts are checked.
  const bool analisa = fs::exists("/usr/bin/systemd-analyze");
  for (const std::string nome : {"KOVA$", "KOVA $$x", "100%", "a\"b", "barra\\invertida", "$(id>pwned)", "'aspa",
                                 "`id>pwned`", "espa\xc3\xa7o e acento"}) {
    SCOPED_TRACE(nome);
    const fs::path pasta = inst / nome;
    fs::create_directories(pasta);
    // A hard link lets the updater run from the hostile folder, so that folder's path is what
    // /INSTALL writes.
    fs::create_hard_link(inst / "renovador", pasta / "renovador");
    fs::remove(Unidade());
    const auto r = platform::ExecutaCapturando({(pasta / "renovador").string(), "/INSTALL"}, inst.caminho().string());
    // Quotes and backslashes systemd refuses in a program's path: a clear refusal, nothing written.
    if (nome.find_first_of("\"'\\") != std::string::npos) {
      EXPECT_EQ(r.termino.codigo, 1) << r.saida;
      EXPECT_NE(r.saida.find(kCaminhoRecusadoSystemd), std::string::npos) << r.saida;
      EXPECT_FALSE(fs::exists(Unidade()));
    } else {
      EXPECT_EQ(r.termino.codigo, 0) << r.saida;
      EXPECT_NE(r.saida.find("Serviço instalado."), std::string::npos) << r.saida;
    }
    if (analisa && fs::exists(Unidade())) {
      // The written unit must pass verification without systemd calling the program not
      // executable.
      const auto v = platform::ExecutaCapturando({"/usr/bin/systemd-analyze", "verify", Unidade().string()});
      EXPECT_EQ(v.termino.codigo, 0) << v.saida;
      EXPECT_EQ(v.saida.find("not executable"), std::string::npos) << v.saida;
    }
    // The scripts run the program of that folder, and nothing else.
    const fs::path prog = pasta / "prog";
    std::ofstream(prog) << "#!/bin/sh\necho \"prog $1\"\n";
    fs::permissions(prog, fs::perms::owner_all);
    // The program is copied under the folder's own name, so a name like "$(id>pwned)" would create
    // a pwned file if the script ever ran it as shell code.
    const fs::path estranho = pasta / nome;
    fs::copy_file(prog, estranho, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(GERA_BAT_SERVICO(ui, {.instala = true}, estranho, "s.sh", "systemctl", kNomeServico));
    EXPECT_TRUE(EXECUTA_BAT_SERVICO(ui, pasta / "s.sh", janela)) << janela.memo;
    EXPECT_NE(janela.memo.find("prog /INSTALL"), std::string::npos) << janela.memo;
    EXPECT_FALSE(fs::exists(pasta / "pwned"));
    EXPECT_FALSE(fs::exists(inst / "pwned"));
  }
  // Skipped only after the loop, so the script checks still count when verification was
  // unavailable.
  if (!analisa) GTEST_SKIP() << "systemd-analyze ausente: só os scripts foram conferidos";
}

// The unit /INSTALL writes is valid, sandboxed (exposure 5.0 or below) and
// bounds a stop by the installer's limit plus a margin for the file in hand.
TEST_F(Instalacao, UnidadeValidaProtegidaEComParadaLimitada) {
  if (!fs::exists("/usr/bin/systemd-analyze")) GTEST_SKIP() << "systemd-analyze ausente";
  // An installer limit of 600 seconds gives TimeoutStopSec=1500s, a 900-second margin on top of
  // it.
  inst.escreve("renovador.ini",
               PastaTemp::le(inst / "renovador.ini") + "[TRANSFERENCIA]\r\nTempoLimiteInstalador=600\r\n");
  const auto r = platform::ExecutaCapturando({(inst / "renovador").string(), "/INSTALL"});
  ASSERT_EQ(r.termino.codigo, 0) << r.saida;
  EXPECT_NE(PastaTemp::le(Unidade()).find("\nTimeoutStopSec=1500s\n"), std::string::npos);
  const auto v = platform::ExecutaCapturando({"/usr/bin/systemd-analyze", "verify", Unidade().string()});
  EXPECT_EQ(v.termino.codigo, 0) << v.saida;
  // A threshold of 50 is exposure 5.0; a higher score makes the command fail.
  const auto seg = platform::ExecutaCapturando(
      {"/usr/bin/systemd-analyze", "security", "--offline=true", "--threshold=50", Unidade().string()});
  EXPECT_EQ(seg.termino.codigo, 0) << seg.saida;
}

// The folders /INSTALL creates get 0755 whatever the umask.
TEST_F(Instalacao, PastasCriadasNaoDependemDaUmask) {
  // umask 000 and 077 both give 0755 for the created folder and 0644 for the unit; sh -c receives
  // the updater path as $0.
  for (const char* umask : {"000", "077"}) {
    SCOPED_TRACE(umask);
    fs::remove_all(maquina / "systemd");
    const auto r = platform::ExecutaCapturando(
        {"/bin/sh", "-c", std::string("umask ") + umask + " && exec \"$0\" /INSTALL", (inst / "renovador").string()});
    EXPECT_EQ(r.termino.codigo, 0) << r.saida;
    EXPECT_EQ(fs::status(maquina / "systemd").permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(Unidade()).permissions(), fs::perms(0644));
  }
}

TEST_F(Instalacao, FalhasDoServico) {
  // The install step fails: shown, its unit goes again, and nothing counts as installed.
  Falha("enable");
  EXPECT_FALSE(InstalaAgenda(Contexto(), ModoAgenda::Servico));
  EXPECT_EQ(ui.textos(), (std::vector<std::string>{"Serviço não pode ser instalado com êxito!",
                                                   "Ocorreram problemas e o agendamento como serviço não pode ser "
                                                   "instalado!"}));
  EXPECT_NE(janela.tudo.find("simulated failure"), std::string::npos) << janela.tudo;
  EXPECT_FALSE(fs::exists(Unidade()));
  EXPECT_EQ(DetectaAgenda(Contexto()), ModoAgenda::Nenhum);

  // The start fails: the service is stopped, disabled and its unit removed.
  ui.caixas.clear();
  Falha("start");
  // Discards the calls of the failed attempt above so the next check sees only this one.
  Chamadas();
  EXPECT_FALSE(InstalaAgenda(Contexto(), ModoAgenda::Servico));
  EXPECT_EQ(ui.textos(), (std::vector<std::string>{"Serviço não pode ser iniciado com êxito!",
                                                   "Ocorreram problemas e o agendamento como serviço não pode ser "
                                                   "instalado!"}));
  // After the failed start the rollback stops and disables the unit, then reloads.
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"daemon-reload", "enable download_kova8_sv.service",
                                                  "start download_kova8_sv", "stop download_kova8_sv.service",
                                                  "disable download_kova8_sv.service", "daemon-reload"}));
  EXPECT_FALSE(fs::exists(Unidade()));
  EXPECT_EQ(DetectaAgenda(Contexto()), ModoAgenda::Nenhum);
  Falha("");
  // With failures cleared the install succeeds, giving the next case something to remove.
  ASSERT_TRUE(InstalaAgenda(Contexto(), ModoAgenda::Servico));

  // A service that does not stop is removed all the same.
  ui.caixas.clear();
  // A failed stop shows its box, yet uninstalling still reports success and the unit is gone.
  Falha("stop");
  EXPECT_TRUE(DesinstalaAgenda(Contexto(), ModoAgenda::Servico));
  EXPECT_EQ(ui.textos(), std::vector<std::string>{"Serviço não pode ser finalizado com êxito!"});
  EXPECT_FALSE(fs::exists(Unidade()));

  // Nothing to remove: /UNINSTALL fails.
  ui.caixas.clear();
  Falha("");
  // With nothing installed /UNINSTALL fails, showing the step's box and the general one.
  EXPECT_FALSE(DesinstalaAgenda(Contexto(), ModoAgenda::Servico));
  EXPECT_EQ(ui.textos(), (std::vector<std::string>{"Serviço não pode ser desinstalado com êxito!",
                                                   "Ocorreram problemas e o agendamento como serviço não pode ser "
                                                   "desinstalado!"}));
}

TEST_F(Instalacao, SemOProgramaDoServicoNadaAcontece) {
  // Without execute permission the updater counts as not found: one warning box and no manager
  // call.
  fs::permissions(inst / "renovador", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(InstalaAgenda(Contexto(), ModoAgenda::Servico));
  ASSERT_EQ(ui.caixas.size(), 1u);
  EXPECT_EQ(ui.caixas[0].texto,
            "Agendamento como serviço não pode ser instalado.\rArquivo “renovador” não foi encontrado!\r\rPara "
            "resolver o problema efetue a atualização do “Atualizador KOVA (Serviço)” pelo atualizador do sistema.");
  EXPECT_EQ(ui.caixas[0].titulo, "Atenção");
  EXPECT_TRUE(Chamadas().empty());
}

TEST_F(Instalacao, AplicacaoGravaAEntradaDaMaquinaEMantemAExistente) {
  // The machine entry runs the quoted updater path; an existing entry is left untouched on a
  // second install, and uninstalling deletes it without boxes or manager calls.
  ASSERT_TRUE(InstalaAgenda(Contexto(), ModoAgenda::Aplicacao));
  EXPECT_EQ(PastaTemp::le(EntradaMaquina()), "[Desktop Entry]\nType=Application\nName=download_kova8\nExec=\"" +
                                                 (inst / "renovador").string() + "\"\nTerminal=false\n");
  EXPECT_EQ(DetectaAgenda(Contexto()), ModoAgenda::Aplicacao);
  maquina.escreve("xdg/autostart/download_kova8.desktop", "antiga");
  EXPECT_TRUE(InstalaAgenda(Contexto(), ModoAgenda::Aplicacao));
  EXPECT_EQ(PastaTemp::le(EntradaMaquina()), "antiga");
  EXPECT_TRUE(DesinstalaAgenda(Contexto(), ModoAgenda::Aplicacao));
  EXPECT_FALSE(fs::exists(EntradaMaquina()));
  EXPECT_TRUE(ui.caixas.empty());
  EXPECT_TRUE(Chamadas().empty());
}

TEST_F(Instalacao, PastaDaMaquinaSemEscritaDeixaTudoComoEstava) {
  // A file where the xdg folder should be makes the machine folder unwritable, and the box names
  // that path.
  maquina.escreve("xdg", "um arquivo no lugar da pasta");
  EXPECT_FALSE(InstalaAgenda(Contexto(), ModoAgenda::Aplicacao));
  ASSERT_EQ(ui.caixas.size(), 1u);
  EXPECT_NE(
      ui.caixas[0].texto.find("O agendamento como aplicação não pode ser instalado.\rNão foi possível gravar em \"" +
                              (maquina / "xdg/autostart").string() + "\""),
      std::string::npos)
      << ui.caixas[0].texto;
  // The user's entry is kept while the machine's cannot be written.
  usuario.escreve("autostart/download_kova8.desktop", "do usuário");
  // Detection reports nothing and keeps the user's entry, since it cannot be moved into the
  // machine folder.
  EXPECT_EQ(DetectaAgenda(Contexto()), ModoAgenda::Nenhum);
  EXPECT_TRUE(fs::exists(EntradaUsuario()));
}

TEST_F(Instalacao, DeteccaoNaPartida) {
  // The user's entry moves to the machine's folder.
  usuario.escreve("autostart/download_kova8.desktop", "do usuário");
  EXPECT_EQ(DetectaAgenda(Contexto()), ModoAgenda::Aplicacao);
  EXPECT_FALSE(fs::exists(EntradaUsuario()));
  EXPECT_NE(PastaTemp::le(EntradaMaquina()).find("Exec=\"" + (inst / "renovador").string()), std::string::npos);

  // With a service unit the service wins and the entries are left alone.
  usuario.escreve("autostart/download_kova8.desktop", "do usuário");
  // Any unit file makes detection answer Servico and leaves both entries in place.
  maquina.escreve("systemd/download_kova8_sv.service", "[Unit]\n");
  EXPECT_EQ(DetectaAgenda(Contexto()), ModoAgenda::Servico);
  EXPECT_TRUE(fs::exists(EntradaUsuario()));
  EXPECT_TRUE(fs::exists(EntradaMaquina()));
  EXPECT_TRUE(ui.caixas.empty());
}

TEST(PastasAutostart, VariaveisXdgEPadroes) {
  // Without the XDG variables the folders default to /etc/xdg/autostart and
  // HOME/.config/autostart; with them, the first folder of XDG_CONFIG_DIRS and XDG_CONFIG_HOME are
  // used.
  platform::AmbienteFixo a(std::map<std::string, std::string>{{"HOME", "/home/ana"}});
  EXPECT_EQ(platform::PastasAutostartDe(a).maquina, "/etc/xdg/autostart");
  EXPECT_EQ(platform::PastasAutostartDe(a).usuario, "/home/ana/.config/autostart");
  a.define("XDG_CONFIG_DIRS", "/srv/xdg:/etc/xdg");
  a.define("XDG_CONFIG_HOME", "/tmp/cfg");
  EXPECT_EQ(platform::PastasAutostartDe(a).maquina, "/srv/xdg/autostart");
  EXPECT_EQ(platform::PastasAutostartDe(a).usuario, "/tmp/cfg/autostart");
}

TEST(TextoEntradaAutostart, CaracteresEspeciaisDoExec) {
  EXPECT_EQ(platform::TextoEntradaAutostart("n", "/a b/100%/$x\"y\\z"),
            "[Desktop Entry]\nType=Application\nName=n\nExec=\"/a b/100%%/\\\\$x\\\\\"y\\\\\\\\z\"\nTerminal=false\n");
  EXPECT_THROW(platform::TextoEntradaAutostart("n", "/a\nb"), std::exception);
}

}  // namespace
}  // namespace kova::schedule

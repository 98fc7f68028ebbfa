// ExecutaPrograma, CopiaArq and TerminateProcesso against real programs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

#include "errors/erro.h"
#include "install/copia_arq.h"
#include "install/executa_programa.h"
#include "install/terminate_processo.h"
#include "platform/arquivos.h"
#include "platform/processo.h"
#include "temp_dir.h"
#include "transfer/acelerador.h"

namespace kova::install {
namespace {

namespace fs = std::filesystem;
using testes::PastaTemp;

// The recording program copied in under `nome`.
fs::path Instala(const PastaTemp& p, const std::string& nome) {
  // Creates parent folders so names with a subfolder such as "prog dir/..." work; overwriting
  // allows reinstalling under the same name.
  fs::create_directories((p / nome).parent_path());
  // Judging by the checks, the copied program appends a cwd= line, one line per argument and a
  // closing "--" to args.txt in its own folder, run after run.
  fs::copy_file(KOVA_REGISTRA_ARGS, p / nome, fs::copy_options::overwrite_existing);
  return p / nome;
}

// Splits a file into its lines without the newline characters.
std::vector<std::string> Linhas(const fs::path& arq) {
  std::vector<std::string> r;
  std::istringstream in(PastaTemp::le(arq));
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

// Starts `argv` and waits until /proc shows it: a spawned child carries the
// test's own image and arguments until its exec has completed.
platform::Processo Inicia(const std::vector<std::string>& argv, const fs::path& pasta) {
  auto proc = platform::IniciaProcesso(argv, pasta.string());
  // Up to 3000 polls 10 ms apart, about 30 s, until the listed arguments equal argv, meaning the
  // exec has replaced the copied test image.
  for (int i = 0; proc.iniciado() && i < 3000; ++i) {
    for (const auto& p : platform::ListaProcessos())
      if (p.pid == proc.pid() && p.argumentos == argv) return proc;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << argv[0] << " não apareceu em /proc";
  return proc;
}

TEST(ExecutaPrograma, AceleradorRecebeOsSeteArgumentosExatos) {
  PastaTemp p;
  auto exe = Instala(p, "prog dir/turbo_baixador.exe");
  // The URL, folder and file name come back lowercased, the name trimmed, and every field quoted
  // as given, the password's quote included.
  auto params = transfer::ParametrosAcelerador("HTTP://Servidor/Web/Contabilidade/kova8zip/Modulo.ZIP", "/Srv/KOVA/",
                                               " Modulo.ZIP ", "Usuário", "se\"nha", "Proxy.Local", "");
  EXPECT_EQ(params,
            "\"http://servidor/web/contabilidade/kova8zip/modulo.zip\" \"/srv/kova/\" \"modulo.zip\" \"Usuário\" "
            "\"se\"nha\" \"Proxy.Local\" \"\"");
  ASSERT_TRUE(ExecutaPrograma(exe.string(), params, ModoJanela::Normal, true, true));
  // Waited for: the record is complete. The working folder is the program's.
  EXPECT_EQ(Linhas(p / "prog dir/args.txt"),
            (std::vector<std::string>{"cwd=" + (p / "prog dir").string(),
                                      "http://servidor/web/contabilidade/kova8zip/modulo.zip", "/srv/kova/",
                                      "modulo.zip", "Usuário", "senha Proxy.Local \"", "--"}));
}

TEST(ExecutaPrograma, ParametrosDeInstaladorESemParametros) {
  PastaTemp p;
  auto exe = Instala(p, "ESQUEMA8.exe");
  // A leading blank is dropped and an all-blank string passes no arguments; both runs append to
  // the same args.txt.
  ASSERT_TRUE(ExecutaPrograma(exe.string(), " /SILENT /NORESTART", ModoJanela::Normal, false, true));
  ASSERT_TRUE(ExecutaPrograma(exe.string(), "   ", ModoJanela::Normal, false, true));
  EXPECT_EQ(Linhas(p / "args.txt"), (std::vector<std::string>{"cwd=" + p.caminho().string(), "/SILENT", "/NORESTART",
                                                              "--", "cwd=" + p.caminho().string(), "--"}));
}

TEST(ExecutaPrograma, ProgramaAusenteOuNaoExecutavelNaoInicia) {
  PastaTemp p;
  EXPECT_FALSE(ExecutaPrograma((p / "PACOTES.exe").string(), "", ModoJanela::Normal, false, true));
  auto txt = p.escreve("leia.txt", "texto");
  // A missing program and a plain text file both return false instead of starting anything.
  EXPECT_FALSE(ExecutaPrograma(txt.string(), "", ModoJanela::Normal, false, true));
}

TEST(ExecutaPrograma, ProgramaWindowsPassaPeloWine) {
  PastaTemp p, w;
  // Only its first bytes mark it as a Windows program; it is not runnable itself and is handed to
  // the launcher.
  auto exe = p.escreve("RECURSO8.exe", std::string("MZ\x90\0", 4) + "resto");
  auto wine = Instala(w, "meu-wine");
  // The launcher string is split into the program and its own options, then come the target path
  // and the parameters, as the record shows.
  ASSERT_TRUE(ExecutaPrograma(exe.string(), "/SILENT", ModoJanela::Normal, false, true, wine.string() + " --x"));
  EXPECT_EQ(Linhas(p / "args.txt"),
            (std::vector<std::string>{"cwd=" + p.caminho().string(), "--x", exe.string(), "/SILENT", "--"}));
  // No Wine on the machine: the program does not start, as a missing one.
  EXPECT_FALSE(ExecutaPrograma(exe.string(), "", ModoJanela::Normal, false, true, "wine-que-nao-existe-kova"));
}

TEST(ExecutaPrograma, SemAguardarVoltaLogo) {
  PastaTemp p;
  auto exe = Instala(p, "INSTALARMODELO.exe");
  // KOVA_DORME keeps the recording program running; it is unset right after the start so later
  // children do not inherit it.
  setenv("KOVA_DORME", "30", 1);
  bool ok = ExecutaPrograma(exe.string(), "", ModoJanela::Normal, false, false);
  unsetenv("KOVA_DORME");
  ASSERT_TRUE(ok);
  // It is still running: end it by its path.
  EXPECT_TRUE(TerminateProcesso(exe.string()));
}

// A program waited for beyond its limit is ended and counts as failed.
TEST(ExecutaPrograma, AlemDoLimiteEEncerradoEFalha) {
  PastaTemp p;
  // The process id in the name keeps parallel test runs from ending each other's programs.
  auto exe = Instala(p, "PACOTES_" + std::to_string(platform::ProcessoAtual()) + ".exe");
  setenv("KOVA_DORME", "600", 1);
  // A one-second limit on a program that stays running: it is killed and the call returns false.
  const bool ok = ExecutaPrograma(exe.string(), "", ModoJanela::Normal, false, true, "wine", std::chrono::seconds(1));
  unsetenv("KOVA_DORME");
  EXPECT_FALSE(ok);
  EXPECT_FALSE(ProcessoEmExecucao(exe.string()));
}

TEST(TerminateProcesso, PorCaminhoOuPorNomeSemCaixa) {
  // A name of this test's own, so that no other test's process is ended.
  const std::string nome = "Turbo_Baixador_" + std::to_string(platform::ProcessoAtual()) + ".exe";
  PastaTemp a, b;
  setenv("KOVA_DORME", "60", 1);
  auto exeA = Instala(a, nome);
  auto exeB = Instala(b, nome);
  // Two copies with the same name in different folders, each waited for until /proc shows it.
  auto pa = Inicia({exeA.string()}, a.caminho());
  auto pb = Inicia({exeB.string()}, b.caminho());
  unsetenv("KOVA_DORME");
  ASSERT_TRUE(pa.iniciado() && pb.iniciado());

  // A full path ends only the copy in that folder, whatever the case.
  EXPECT_TRUE(TerminateProcesso(platform::Maiusculas(exeA.string())));
  auto fimA = pa.Espera();
  EXPECT_FALSE(fimA.normal);
  EXPECT_EQ(fimA.codigo, SIGKILL);
  EXPECT_FALSE(pb.Terminou());

  // A bare name ends every copy, wherever it lies.
  EXPECT_TRUE(TerminateProcesso(platform::Minusculas(nome)));
  EXPECT_EQ(pb.Espera().codigo, SIGKILL);
  // No copy is left, so a second call finds nothing and returns false.
  EXPECT_FALSE(TerminateProcesso(nome));
}

// The server program of another account is seen as running (the connected-users
// check then refuses instead of reading "nobody connected").
TEST(ProcessoEmExecucao, TambemOsDeOutraConta) {
  if (::geteuid() != 0) GTEST_SKIP() << "precisa de root para rodar um processo como outro usuário";
  const std::string nome = "KovaServidor_" + std::to_string(platform::ProcessoAtual()) + ".exe";
  PastaTemp p;
  // 0755 lets the other account reach and run the copied program.
  fs::permissions(p.caminho(), fs::perms(0755));
  auto exe = Instala(p, nome);
  EXPECT_FALSE(ProcessoEmExecucao(nome));
  setenv("KOVA_DORME", "60", 1);
  auto proc = platform::IniciaProcesso(
      {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", exe.string()}, p.caminho().string());
  unsetenv("KOVA_DORME");
  ASSERT_TRUE(proc.iniciado());
  bool visto = false;
  // Polls up to 200 times 50 ms apart, about 10 s, with a lowercased name.
  for (int i = 0; i < 200 && !(visto = ProcessoEmExecucao(platform::Minusculas(nome))); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(visto);
  EXPECT_TRUE(TerminateProcesso(nome));
  proc.Espera();
  EXPECT_FALSE(ProcessoEmExecucao(nome));
}

TEST(TerminateProcesso, ProgramaWindowsSobOWine) {
  PastaTemp p;
  auto loader = Instala(p, "wine64-preloader");
  // The Windows form of the path, with drive Z: and backslashes, as the loader shows it in its
  // arguments.
  std::string windows = "Z:" + (p / "turbo_baixador.exe").string();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  setenv("KOVA_DORME", "60", 1);
  auto proc = Inicia({loader.string(), windows, "\"url\""}, p.caminho());
  unsetenv("KOVA_DORME");
  ASSERT_TRUE(proc.iniciado());
  // Same file name in another folder: no match, so nothing is ended.
  EXPECT_FALSE(TerminateProcesso((p / "outra/turbo_baixador.exe").string()));
  EXPECT_TRUE(TerminateProcesso((p / "turbo_baixador.exe").string()));
  EXPECT_EQ(proc.Espera().codigo, SIGKILL);
}

TEST(CopiaArq, CopiaEmBlocosEAvisaOrigemAusente) {
  PastaTemp p;
  // Just over 3 MiB, with one marked byte at the 1 MiB boundary, so a dropped or misplaced block
  // changes the copy.
  std::string grande(3 * 1024 * 1024 + 123, 'x');
  grande[1024 * 1024] = 'y';
  auto origem = p.escreve("7z.dll", grande);
  // An existing destination is replaced by the source content.
  p.escreve("destino/7z.dll", "antigo e maior que nada");
  EXPECT_TRUE(CopiaArq(origem.string(), (p / "destino/7z.dll").string()));
  EXPECT_EQ(PastaTemp::le(p / "destino/7z.dll"), grande);

  auto vazio = p.escreve("vazio.dll", "");
  EXPECT_TRUE(CopiaArq(vazio.string(), (p / "destino/vazio.dll").string()));

  try {
    CopiaArq((p / "nao.dll").string(), (p / "x.dll").string());
    FAIL();
  } catch (const errors::Erro& e) {
    EXPECT_STREQ(e.what(), "Arquivo não encontrado!");
  }
  // A destination folder that does not exist makes the copy throw.
  EXPECT_THROW(CopiaArq(origem.string(), (p / "sem/pasta/7z.dll").string()), errors::Erro);
  // A link under the destination's name is neither written through nor replaced.
  const auto alvo = p.escreve("fora/alvo", "alvo");
  // A symbolic link under the destination name makes the copy throw; the link's target keeps its
  // content and the link stays a link.
  std::filesystem::create_symlink(alvo, p / "destino/7za.dll");
  EXPECT_THROW(CopiaArq(origem.string(), (p / "destino/7za.dll").string()), errors::Erro);
  EXPECT_EQ(PastaTemp::le(alvo), "alvo");
  EXPECT_TRUE(std::filesystem::is_symlink(p / "destino/7za.dll"));
}

}  // namespace
}  // namespace kova::install

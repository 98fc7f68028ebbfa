// End-to-end: "renovador --agendado" as a process over a demo installation.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "agendado.h"
#include "config/nomes_protegidos.h"
#include "install/atualizador.h"
#include "pe/gera_pe.h"
#include "platform/ambiente.h"
#include "platform/codificacao.h"
#include "platform/processo.h"
#include "platform/trava.h"
#include "publicacao.h"
#include "schedule/confdb.h"
#include "temp_dir.h"
#include "transfer_servidores.h"
#include "versao.h"

namespace kova::testes {
namespace {

namespace fs = std::filesystem;

// A small tmpfs over a folder while the object lives; not mounted unless root
// and allowed to mount.
class Tmpfs {
 public:
  Tmpfs(const fs::path& pasta, const std::string& tamanho) : pasta_(pasta) {
    fs::create_directories(pasta);
    montado_ = ::getuid() == 0 && ::mount("tmpfs", pasta.c_str(), "tmpfs", 0, ("size=" + tamanho).c_str()) == 0;
  }
  bool SomenteLeitura() { return ::mount(nullptr, pasta_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
  ~Tmpfs() {
    if (montado_) ::umount2(pasta_.c_str(), MNT_DETACH);
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;
  bool montado() const { return montado_; }

 private:
  fs::path pasta_;
  bool montado_ = false;
};

TEST_F(Agendado, AtualizaEscreveOHistoricoETerminaComZero) {
  ServidorHttpTeste http(servidor.caminho());
  const auto r = Executa(http.base() + "web/");
  ASSERT_TRUE(r.iniciado);
  EXPECT_TRUE(r.termino.normal);
  EXPECT_EQ(r.termino.codigo, 0) << r.saida;
  EXPECT_NE(r.saida.find("Existe 1 Arquivo Disponível para Atualização\n"), std::string::npos) << r.saida;
  EXPECT_NE(r.saida.find("Baixando: modulo.exe\n"), std::string::npos);
  EXPECT_NE(r.saida.find("Fim da Atualização!\n"), std::string::npos);
  EXPECT_EQ(PastaTemp::le(inst / "modulo.exe"), BytesDoModulo({"modulo.exe", "2.0.0.0"}));
  const auto historicos = Historicos();
  ASSERT_EQ(historicos.size(), 1u);
  EXPECT_EQ(historicos[0].filename().string().rfind("LOG_", 0), 0u);
  // Windows-1252 with CR LF, as the suite reads it.
  EXPECT_NE(PastaTemp::le(historicos[0]).find("Fim da Atualiza\xe7\xe3o!\r\n"), std::string::npos);
}

// The program outside the suite's folder (the packaged layout) with --pasta:
// KOVA.INI, the modules, the history and the lock file are the folder's.
TEST_F(Agendado, PastaDaLinhaDeComandoComOProgramaForaDela) {
  ServidorHttpTeste http(servidor.caminho());
  escreveRenovador(http.base() + "web/");
  const char* bin = std::getenv("KOVA_BINARY_DIR");
  const std::string programa = (fs::path(bin ? bin : "") / "src/app/renovadord").string();
  PastaTemp outra;
  const auto r = platform::ExecutaCapturando({"/usr/bin/env", "KOVA_RENOVADOR_INI=" + (inst / "renovador.ini").string(),
                                              programa, "--agendado", "--pasta", inst.caminho().string()},
                                             outra.caminho().string());
  EXPECT_EQ(r.termino.codigo, 0) << r.saida;
  EXPECT_EQ(PastaTemp::le(inst / "modulo.exe"), BytesDoModulo({"modulo.exe", "2.0.0.0"}));
  EXPECT_EQ(Historicos().size(), 1u);
  EXPECT_TRUE(fs::exists(inst / "renovador.trava"));
  EXPECT_TRUE(fs::is_empty(outra.caminho()));
}

// Killed at each step of the download run, then run again with the server
// stopped and with it running: the module is at its old or new version at every
// moment, nothing stale stays, and the store step is completed.
TEST_F(Agendado, MortoEmCadaPassoFicaAntigoOuNovoESeRepara) {
  const std::string velho = BytesDoModulo({"modulo.exe", "1.0.0.0"}), novo = BytesDoModulo({"modulo.exe", "2.0.0.0"});
  for (const char* passo : {"baixado", "separado", "instalado", "armazenando"}) {
    SCOPED_TRACE(passo);
    inst.escreve("modulo.exe", velho);
    auto http = std::make_unique<ServidorHttpTeste>(servidor.caminho());
    inst.escreve("renovador.ini", "[SERVIDOR1]\r\nNome=Teste\r\nHTTP=" + http->base() + "web/\r\n");
    MataNoPasso(passo);

    http.reset();
    const auto semServidor = Executa("http://127.0.0.1:1/web/");
    const std::string agora = PastaTemp::le(inst / "modulo.exe");
    EXPECT_TRUE(agora == velho || agora == novo);
    for (const char* resto : {"modulo.exe_old", "modulo.zip_old", ".renovador-parcial"})
      EXPECT_FALSE(fs::exists(inst / resto)) << resto;

    // Without the server no catalog comes, whatever the previous runs left in the folder.
    EXPECT_EQ(semServidor.termino.codigo, 1) << semServidor.saida;
    EXPECT_NE(semServidor.saida.find("Não foi possível baixar o arquivo verificador de versões"), std::string::npos)
        << semServidor.saida;

    ServidorHttpTeste denovo(servidor.caminho());
    const auto r = Executa(denovo.base() + "web/");
    EXPECT_EQ(r.termino.codigo, 0) << r.saida;
    EXPECT_EQ(PastaTemp::le(inst / "modulo.exe"), novo);
    // Killed after the file was put in place: the module is new, and the run
    // with the server completes the store step.
    EXPECT_EQ(std::string(passo) == "armazenando" || std::string(passo) == "instalado",
              r.saida.find("refazendo") != std::string::npos)
        << r.saida;
    EXPECT_EQ(PastaTemp::le(inst / "renovador.estado").find("Pendente"), std::string::npos);
    for (const auto& f : fs::directory_iterator(inst.caminho()))
      EXPECT_EQ(f.path().filename().string().find("_old"), std::string::npos) << f.path();
  }
}

// The module folder on a full disk: whether the download or only its unpacking
// cannot fit, the file fails with its history line, the module stays as it was
// and nothing is left behind.
TEST_F(Agendado, DiscoCheioFalhaComOModuloIntacto) {
  // A date-mode module that packs small and unpacks to 8 MiB; the writer keeps
  // 64 MiB free, so 16 MiB takes nothing and 70 MiB the archive but not its content.
  testes::Publica(servidor / "web/contabilidade/kova8zip", {{"modulo.exe", "", std::string(8 << 20, 'k')},
                                                            {"renovador", kVersaoProjeto},
                                                            {"7z.dll", "9.20.0.0"},
                                                            {"7za.dll", "9.20.0.0"}});
  ServidorHttpTeste http(servidor.caminho());
  const fs::path modulos = inst / "modulos";
  inst.escreve("downloadftp.ini", "[LOCAL]\r\nACELERADOR=0\r\nTIPO=2\r\nCAMINHO=" + modulos.string() +
                                      "\r\nDEFINICAO=" + inst.comBarra() + "KOVA_8/ESQUEMA/\r\n");
  const std::pair<const char*, std::string> casos[] = {
      {"16m", "espaço em disco insuficiente"},
      {"70m", "o arquivo baixado não pôde ser descompactado: espaço em disco insuficiente"}};
  for (const auto& [tamanho, motivo] : casos) {
    SCOPED_TRACE(tamanho);
    Tmpfs disco(modulos, tamanho);
    if (!disco.montado()) GTEST_SKIP() << "sem permissão para montar um tmpfs";
    const fs::path modulo = inst.escreve("modulos/modulo.exe", "versão antiga");
    fs::last_write_time(modulo, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 5));

    const auto r = Executa(http.base() + "web/");
    EXPECT_EQ(r.termino.codigo, 1) << r.saida;
    const std::string linha = "Arquivo não atualizado: modulo.exe - " + motivo + "\n";
    EXPECT_NE(r.saida.find(linha), std::string::npos) << r.saida;
    EXPECT_NE(r.saida.find("Fim da Atualização, com falhas. Arquivos não atualizados: modulo.exe"), std::string::npos);
    EXPECT_EQ(PastaTemp::le(modulo), "versão antiga");
    for (const auto& f : fs::directory_iterator(modulos)) EXPECT_EQ(f.path().filename(), "modulo.exe");
    std::string historicos;
    for (const auto& h : Historicos()) historicos += PastaTemp::le(h);
    EXPECT_NE(historicos.find(platform::Utf8ParaWin1252(linha.substr(0, linha.size() - 1) + "\r\n")),
              std::string::npos);
  }
}

// A table-definition folder that cannot be written stops the check before the
// fetch instead of going on with the catalog already there.
TEST_F(Agendado, EsquemaSomenteLeituraParaAVerificacao) {
  ServidorHttpTeste http(servidor.caminho());
  EXPECT_EQ(Executa(http.base() + "web/").termino.codigo, 0);
  const std::string catalogo = PastaTemp::le(inst / "KOVA_8/ESQUEMA/VERSAO.XML");
  Tmpfs esquema(inst / "KOVA_8/ESQUEMA", "1m");
  if (!esquema.montado()) GTEST_SKIP() << "sem permissão para montar um tmpfs";
  inst.escreve("KOVA_8/ESQUEMA/VERSAO.XML", catalogo);
  ASSERT_TRUE(esquema.SomenteLeitura());
  const auto r = Executa(http.base() + "web/");
  EXPECT_EQ(r.termino.codigo, 1) << r.saida;
  EXPECT_NE(r.saida.find("Erro: A pasta de definição de tabelas não pode ser gravada; a verificação não usa um "
                         "catálogo antigo: " +
                         inst.comBarra() + "KOVA_8/ESQUEMA/"),
            std::string::npos)
      << r.saida;
}

TEST_F(Agendado, ServidorForaDoArTerminaComUm) {
  const auto r = Executa("http://127.0.0.1:1/web/");
  ASSERT_TRUE(r.iniciado);
  EXPECT_EQ(r.termino.codigo, 1) << r.saida;
  EXPECT_NE(r.saida.find("Ocorreram problemas e a Verificação de Atualização não foi Realizada!\n\nErro: "),
            std::string::npos)
      << r.saida;
  EXPECT_EQ(PastaTemp::le(inst / "modulo.exe"), BytesDoModulo({"modulo.exe", "1.0.0.0"}));
}

TEST_F(Agendado, ErroQueEscapaVaiParaOErroPadraoEOHistoricoETerminaComUm) {
  inst.escreve("renovador.ini", "[SERVIDOR1]\r\nFTPPorta=abc\r\n");
  // Standard error on its own, to see what goes there.
  const auto r = platform::ExecutaCapturando(
      {"/bin/sh", "-c", "exec \"$0\" --agendado 2>erros.txt", (inst / "renovador").string()}, inst.caminho().string());
  ASSERT_TRUE(r.iniciado);
  EXPECT_EQ(r.termino.codigo, 1) << r.saida;
  const std::string linha1 = "Data ou Número Inválido.";
  const std::string linha2 =
      " Verifique se os dados digitados estão dentro da faixa permitida! O seguinte Erro Ocorreu:";
  const std::string erros = PastaTemp::le(inst / "erros.txt");
  EXPECT_EQ(erros.rfind(linha1 + "\n" + linha2, 0), 0u) << erros;
  EXPECT_NE(erros.find("'abc'"), std::string::npos) << erros;
  const auto historicos = Historicos();
  ASSERT_EQ(historicos.size(), 1u);
  EXPECT_NE(PastaTemp::le(historicos[0]).find(platform::Utf8ParaWin1252(linha1 + "\r\n" + linha2)), std::string::npos);
}

// An error that escapes the scheduled run once the configuration folder is
// known is told by the application handler's rules ("..."), in a run started
// by hand and in the service's tick alike, on standard error and in the history.
TEST_F(Agendado, ErroQueEscapaTemOsTextosDoTratadorNoAgendadoENoServico) {
  inst.escreve("KOVA.INI",
               PastaTemp::le(inst / "KOVA.INI") + "[COFIG]\r\nDownload_Semana=SEG;\r\nDownload_Hora=08:30;\r\n");
  fs::remove(inst / "downloadftp.ini");
  fs::create_directory(inst / "downloadftp.ini");
  escreveRenovador("http://127.0.0.1:1/web/");
  const std::string texto =
      "O seguinte erro ocorreu...\nErro:O arquivo " + (inst / "downloadftp.ini").string() + " não é um arquivo comum";
  for (const bool servico : {false, true}) {
    SCOPED_TRACE(servico ? "--servico" : "--agendado");
    fs::remove_all(inst / "DownloadLog");
    const auto r =
        servico ? ExecutaServico("2024-02-05 08:30", [&] { return !Historicos().empty(); })
                : platform::ExecutaCapturando({(inst / "renovador").string(), "--agendado"}, inst.caminho().string());
    ASSERT_TRUE(r.iniciado);
    EXPECT_NE(r.saida.find(texto), std::string::npos) << r.saida;
    EXPECT_EQ(r.saida.find("O seguinte erro ocorreu.\n"), std::string::npos) << r.saida;
    const auto historicos = Historicos();
    ASSERT_EQ(historicos.size(), 1u);
    EXPECT_NE(PastaTemp::le(historicos[0]).find(platform::Utf8ParaWin1252("O seguinte erro ocorreu...\r\nErro:")),
              std::string::npos);
  }
}

TEST_F(Agendado, OutraExecucaoNaMesmaPastaNaoComecaENadaSePerde) {
  ServidorHttpTeste http(servidor.caminho());
  {
    auto outra = platform::TravaArquivo::Tenta(inst / "renovador.trava");
    ASSERT_TRUE(outra);
    const auto r = Executa(http.base() + "web/");
    EXPECT_EQ(r.termino.codigo, 2) << r.saida;
    EXPECT_NE(r.saida.find("Atualizador de Sistemas do KOVA em uso!\nO agendamento do atualizador na data "),
              std::string::npos)
        << r.saida;
    EXPECT_EQ(r.saida.find("Baixando"), std::string::npos);
    EXPECT_EQ(PastaTemp::le(inst / "modulo.exe"), BytesDoModulo({"modulo.exe", "1.0.0.0"}));
    EXPECT_FALSE(fs::exists(inst / "modulo.exe_old"));
  }
  // The lock went with its holder: the next run updates.
  const auto r = Executa(http.base() + "web/");
  EXPECT_EQ(r.termino.codigo, 0) << r.saida;
  EXPECT_EQ(PastaTemp::le(inst / "modulo.exe"), BytesDoModulo({"modulo.exe", "2.0.0.0"}));
}

// SIGTERM comes as soon as the module is set aside (or, at the latest, once the
// history is written): the run in hand ends first, nothing is left half done.
TEST_F(Agendado, ServicoExecutaNoHorarioMarcadoEGravaOHistoricoETerminaComSigterm) {
  ServidorHttpTeste http(servidor.caminho());
  escreveRenovador(http.base() + "__lento/web/");
  inst.escreve("KOVA.INI",
               PastaTemp::le(inst / "KOVA.INI") + "[COFIG]\r\nDownload_Semana=SEG;\r\nDownload_Hora=08:30;\r\n");
  const auto r = ExecutaServico("2024-02-05 08:30",  // a Monday
                                [&] { return !Historicos().empty() || fs::exists(inst / "modulo.exe_old"); });
  ASSERT_TRUE(r.iniciado);
  EXPECT_TRUE(r.termino.normal);
  EXPECT_EQ(r.termino.codigo, 0) << r.saida;
  const auto fim = r.saida.find("Fim da Atualização!\n");
  EXPECT_NE(fim, std::string::npos) << r.saida;
  EXPECT_EQ(r.saida.find("Fim da Atualização!\n", fim + 1), std::string::npos) << r.saida;
  EXPECT_NE(r.saida.find("finalizado.\n"), std::string::npos) << r.saida;
  EXPECT_EQ(PastaTemp::le(inst / "modulo.exe"), BytesDoModulo({"modulo.exe", "2.0.0.0"}));
  EXPECT_FALSE(fs::exists(inst / "modulo.exe_old"));
  EXPECT_EQ(Historicos().size(), 1u);
}

// SIGTERM while the first of several files is fetched: the run ends after
// the file in hand, each file is wholly there or not yet, the history says
// why, and the next run fetches the rest.
TEST_F(Agendado, ParadaDoServicoNoMeioDaRodadaTerminaOArquivoEmMaos) {
  // Text files of several blocks, that the slow server sends over a while each.
  std::vector<ModuloPublicado> novos;
  for (const char* nome : {"alfa.txt", "bravo.txt", "charlie.txt", "delta.txt"}) {
    novos.push_back({nome, "", std::string(8192, nome[0])});
    publicados.push_back(novos.back());
  }
  Publica();
  ServidorHttpTeste http(servidor.caminho());
  escreveRenovador(http.base() + "__lento/web/");
  inst.escreve("KOVA.INI",
               PastaTemp::le(inst / "KOVA.INI") + "[COFIG]\r\nDownload_Semana=SEG;\r\nDownload_Hora=08:30;\r\n");
  const auto parcial = inst / config::kPastaParcial;
  const auto baixando = [&] {
    std::error_code ec;
    for (fs::directory_iterator f(parcial, ec), fim; !ec && f != fim; f.increment(ec))
      if (f->path().filename().string().find(".txt") != std::string::npos) return true;
    return false;
  };
  const auto r = ExecutaServico("2024-02-05 08:30", [&] { return baixando() || !Historicos().empty(); });
  ASSERT_TRUE(r.iniciado);
  EXPECT_EQ(r.termino.codigo, 0) << r.saida;
  EXPECT_NE(r.saida.find(install::kDownloadInterrompido), std::string::npos) << r.saida;
  EXPECT_EQ(r.saida.find("Fim da Atualização!"), std::string::npos) << r.saida;
  EXPECT_NE(r.saida.find("finalizado.\n"), std::string::npos) << r.saida;
  EXPECT_FALSE(baixando());
  std::size_t vieram = 0;
  for (const auto& m : novos) {
    if (!fs::exists(inst / m.nome)) continue;
    ++vieram;
    EXPECT_EQ(PastaTemp::le(inst / m.nome), m.conteudo) << m.nome;
  }
  EXPECT_GE(vieram, 1u);
  EXPECT_LT(vieram, novos.size());
  ASSERT_EQ(Historicos().size(), 1u);
  EXPECT_NE(platform::Win1252ParaUtf8(PastaTemp::le(Historicos()[0])).find(install::kDownloadInterrompido),
            std::string::npos);

  const auto depois = Executa(http.base() + "web/");
  EXPECT_EQ(depois.termino.codigo, 0) << depois.saida;
  for (const auto& m : novos) EXPECT_EQ(PastaTemp::le(inst / m.nome), m.conteudo) << m.nome;
}

// --estado tells the monitoring what the last run did; the failure command
// gets the summary as one argument, never through a shell, and a command that
// fails changes nothing else.
TEST_F(Agendado, EstadoEComandoDeFalha) {
  const auto estado = [&] { return platform::ExecutaCapturando({(inst / "renovador").string(), "--estado"}); };
  inst.escreve("KOVA.INI",
               PastaTemp::le(inst / "KOVA.INI") + "[COFIG]\r\nDownload_Semana=SEG;\r\nDownload_Hora=08:30;\r\n");
  auto r = estado();
  EXPECT_EQ(r.termino.codigo, 3) << r.saida;
  EXPECT_NE(r.saida.find("Última verificação: nenhuma registrada\nPróxima verificação: seg "), std::string::npos)
      << r.saida;

  ServidorHttpTeste http(servidor.caminho());
  r = Executa(http.base() + "web/");
  ASSERT_EQ(r.termino.codigo, 0) << r.saida;
  r = estado();
  EXPECT_EQ(r.termino.codigo, 0) << r.saida;
  EXPECT_NE(r.saida.find(", concluída\n"), std::string::npos) << r.saida;

  inst.escreve("avisa", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/avisado\"\n");
  fs::permissions(inst / "avisa", fs::perms::owner_all);
  const std::string servidorFora =
      "[SERVIDOR1]\r\nNome=Teste\r\nHTTP=http://127.0.0.1:1/web/\r\n[BANCO]\r\nServidorLocal=\r\n";
  const auto falha = [&](const std::string& comando) {
    inst.escreve("renovador.ini", servidorFora + "[SERVICO]\r\nComandoFalha=" + comando + "\r\n");
    return platform::ExecutaCapturando({(inst / "renovador").string(), "--agendado"}, inst.caminho().string());
  };
  r = falha(inst.comBarra() + "avisa --para \"admin $(id) `id`\"");
  EXPECT_EQ(r.termino.codigo, 1) << r.saida;
  EXPECT_NE(r.saida.find("Comando de falha executado: " + inst.comBarra() + "avisa\n"), std::string::npos) << r.saida;
  const std::string avisado = PastaTemp::le(inst / "avisado");
  EXPECT_EQ(avisado.rfind("3\n--para\nadmin $(id) `id`\nAtualizador de Sistemas: a verificação de ", 0), 0u) << avisado;
  EXPECT_NE(avisado.find(" falhou.\n"), std::string::npos) << avisado;
  r = estado();
  EXPECT_EQ(r.termino.codigo, 1) << r.saida;
  EXPECT_NE(r.saida.find(", com falha\n"), std::string::npos) << r.saida;
  const std::string registro = PastaTemp::le(inst / "renovador.estado");

  const struct {
    std::string comando, linha;
  } falhos[] = {
      {inst.comBarra() + "nao-existe", "O comando de falha " + inst.comBarra() + "nao-existe não pôde ser executado."},
      {"/bin/sh -c \"exit 7\"", "O comando de falha /bin/sh terminou com o código 7."},
      {"/bin/sh -c \"kill -9 $$\"", "O comando de falha /bin/sh foi encerrado pelo sinal 9."},
  };
  for (const auto& f : falhos) {
    r = falha(f.comando);
    EXPECT_EQ(r.termino.codigo, 1) << r.saida;
    EXPECT_NE(r.saida.find(f.linha + "\n"), std::string::npos) << r.saida;
    const auto depois = estado();
    EXPECT_EQ(depois.termino.codigo, 1) << depois.saida;
    EXPECT_EQ(PastaTemp::le(inst / "renovador.estado").size(), registro.size());
  }
  EXPECT_EQ(PastaTemp::le(inst / "modulo.exe"), BytesDoModulo({"modulo.exe", "2.0.0.0"}));
}

// The service started after slots that passed while it was not running: the
// start says so; with RecuperaAtrasada the latest is run once, at once.
TEST_F(Agendado, HorarioPerdidoAvisadoNoInicioERecuperadoSoQuandoPedido) {
  ServidorHttpTeste http(servidor.caminho());
  inst.escreve("KOVA.INI",
               PastaTemp::le(inst / "KOVA.INI") + "[COFIG]\r\nDownload_Semana=SEG;QUA;\r\nDownload_Hora=08:30;\r\n");
  const fs::path programa = inst / "renovador";
  // Runs the service from a Wednesday 10:00 until the state file shows its start.
  const auto servico = [&](const std::string& referencia, bool recupera) {
    escreveRenovador(http.base() + "web/");
    if (recupera)
      inst.escreve("renovador.ini", PastaTemp::le(inst / "renovador.ini") + "[SERVICO]\r\nRecuperaAtrasada=1\r\n");
    fs::remove(inst / "renovador.estado");
    if (!referencia.empty()) inst.escreve("renovador.estado", "[AGENDA]\r\nReferencia=" + referencia + "\r\n");
    ::setenv("KOVA_RELOGIO_INICIO", "2024-02-07 10:00", 1);
    bool terminado = false;
    const auto r = platform::ExecutaCapturando({programa.string(), "--servico"}, inst.caminho().string(), [&] {
      if (terminado || PastaTemp::le(inst / "renovador.estado").find("Referencia=2024-02-07 10:0") == std::string::npos)
        return;
      for (const auto& p : platform::ListaProcessos())
        if (p.programa == programa.string()) ::kill(p.pid, SIGTERM);
      terminado = true;
    });
    ::unsetenv("KOVA_RELOGIO_INICIO");
    EXPECT_EQ(r.termino.codigo, 0) << r.saida;
    return r.saida;
  };
  const std::string velho = BytesDoModulo({"modulo.exe", "1.0.0.0"});

  std::string saida = servico("", false);  // first start: nothing to compare with
  EXPECT_EQ(saida.find("Atenção"), std::string::npos) << saida;

  saida = servico("2024-02-07 08:30", false);
  EXPECT_EQ(saida.find("Atenção"), std::string::npos) << saida;

  saida = servico("2024-02-05 08:30", false);
  EXPECT_NE(saida.find("Atenção: a verificação agendada de qua 07/02 08:30 não foi feita: o serviço não estava em "
                       "execução.\nA próxima será no horário seguinte da agenda"),
            std::string::npos)
      << saida;
  EXPECT_EQ(PastaTemp::le(inst / "modulo.exe"), velho);

  saida = servico("2024-01-29 12:00", true);
  EXPECT_NE(
      saida.find("Atenção: 3 verificações agendadas não foram feitas enquanto o serviço não estava em execução; a "
                 "última, qua 07/02 08:30.\nExecutando agora a verificação perdida"),
      std::string::npos)
      << saida;
  EXPECT_NE(saida.find("Fim da Atualização!\n"), std::string::npos) << saida;
  EXPECT_EQ(PastaTemp::le(inst / "modulo.exe"), BytesDoModulo({"modulo.exe", "2.0.0.0"}));
  EXPECT_NE(PastaTemp::le(inst / "renovador.estado").find("Resultado=SUCESSO"), std::string::npos);
}

// The service manager's notification socket, as a test stands it up.
class SocketNotificacao {
 public:
  explicit SocketNotificacao(const fs::path& caminho) : fd_(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", caminho.c_str());
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  }
  ~SocketNotificacao() { ::close(fd_); }
  SocketNotificacao(const SocketNotificacao&) = delete;
  SocketNotificacao& operator=(const SocketNotificacao&) = delete;
  // The messages received so far.
  std::vector<std::string> Recebidas() {
    std::vector<std::string> r;
    char b[4096];
    for (ssize_t n; (n = ::recv(fd_, b, sizeof b, MSG_DONTWAIT)) > 0;) r.emplace_back(b, static_cast<std::size_t>(n));
    return r;
  }

 private:
  int fd_;
};

// Under systemd: READY and a status line through NOTIFY_SOCKET, STOPPING at
// the end, and a journal priority before every line written to the journal's
// stream; the history file keeps its own format.
TEST_F(Agendado, ServicoNotificaOGerenciadorEMarcaAPrioridadeDasLinhas) {
  escreveRenovador("http://127.0.0.1:1/web/");
  inst.escreve("KOVA.INI",
               PastaTemp::le(inst / "KOVA.INI") + "[COFIG]\r\nDownload_Semana=SEG;QUA;\r\nDownload_Hora=08:30;\r\n");
  inst.escreve("renovador.estado", "[AGENDA]\r\nReferencia=2024-01-29 08:30\r\n");
  SocketNotificacao socket(inst / "notify");
  const fs::path saida = inst.escreve("journal.txt", "");
  struct stat st {};
  ASSERT_EQ(::stat(saida.c_str(), &st), 0);
  ::setenv("JOURNAL_STREAM", (std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino)).c_str(), 1);
  ::setenv("NOTIFY_SOCKET", (inst / "notify").c_str(), 1);
  ::setenv("KOVA_RELOGIO_INICIO", "2024-02-05 08:30", 1);  // a Monday
  const fs::path programa = inst / "renovador";
  bool terminado = false;
  const auto r = platform::ExecutaCapturando(
      {"/bin/sh", "-c", "exec \"$0\" --servico >>journal.txt 2>&1", programa.string()}, inst.caminho().string(), [&] {
        if (terminado || PastaTemp::le(inst / "renovador.estado").find("Resultado=FALHA") == std::string::npos) return;
        for (const auto& p : platform::ListaProcessos())
          if (p.programa == programa.string()) ::kill(p.pid, SIGTERM);
        terminado = true;
      });
  ::unsetenv("KOVA_RELOGIO_INICIO");
  ::unsetenv("NOTIFY_SOCKET");
  ::unsetenv("JOURNAL_STREAM");
  ASSERT_EQ(r.termino.codigo, 0) << r.saida;

  const auto mensagens = socket.Recebidas();
  ASSERT_GE(mensagens.size(), 3u);
  EXPECT_EQ(mensagens.front(), "READY=1\nSTATUS=Próxima verificação: qua 07/02 08:30 · Última: nenhuma");
  EXPECT_NE(std::find(mensagens.begin(), mensagens.end(),
                      "STATUS=Próxima verificação: qua 07/02 08:30 · Última: seg 05/02 08:30, com falha"),
            mensagens.end());
  EXPECT_EQ(mensagens.back(), "STOPPING=1");

  const std::string journal = PastaTemp::le(saida);
  std::size_t linhas = 0;
  for (std::size_t i = 0; i < journal.size(); i = journal.find('\n', i) + 1, ++linhas)
    EXPECT_TRUE(journal.compare(i, 3, "<6>") == 0 || journal.compare(i, 3, "<4>") == 0 ||
                journal.compare(i, 3, "<3>") == 0)
        << journal.substr(i, journal.find('\n', i) - i);
  EXPECT_GT(linhas, 10u);
  for (const char* linha : {"<6>Serviço de agendamento do Atualizador de Sistemas iniciado.\n",
                            "<4>Atenção: a verificação agendada de qua 31/01 08:30 não foi feita",
                            "<3>Ocorreram problemas e a Verificação de Atualização não foi Realizada!\n<3>\n<3>Erro: ",
                            "<6>Serviço de agendamento do Atualizador de Sistemas finalizado.\n"})
    EXPECT_NE(journal.find(linha), std::string::npos) << linha << "\n" << journal;
  for (const auto& h : Historicos()) EXPECT_EQ(PastaTemp::le(h).find("<"), std::string::npos) << h;

  // Output that is not the journal's stream carries no priority.
  ::setenv("JOURNAL_STREAM", (std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino + 1)).c_str(), 1);
  const auto agendado = platform::ExecutaCapturando({programa.string(), "--agendado"}, inst.caminho().string());
  ::unsetenv("JOURNAL_STREAM");
  EXPECT_EQ(agendado.saida.find("<"), std::string::npos) << agendado.saida;
  EXPECT_NE(agendado.saida.find("\nOcorreram problemas"), std::string::npos) << agendado.saida;
}

// --agenda writes KOVA.INI as the window's own writer does, byte for byte,
// refuses what the window could not tick, and shows the schedule and the next slot.
TEST_F(Agendado, AgendaPelaLinhaDeComando) {
  const auto agenda = [&](std::vector<std::string> valores) {
    valores.insert(valores.begin(), {(inst / "renovador").string(), "--agenda"});
    ::setenv("KOVA_RELOGIO_INICIO", "2026-12-14 09:00", 1);  // a Monday
    auto r = platform::ExecutaCapturando(valores);
    ::unsetenv("KOVA_RELOGIO_INICIO");
    return r;
  };
  inst.escreve("KOVA.INI", PastaTemp::le(inst / "KOVA.INI") + "[COFIG]\r\nOutra=1\r\n");
  const std::string antes = PastaTemp::le(inst / "KOVA.INI");
  auto r = agenda({});
  EXPECT_EQ(r.termino.codigo, 1) << r.saida;
  EXPECT_NE(r.saida.find("Dias: nenhum\nHorários: nenhum\nPróxima verificação: nenhuma\nAtenção: "), std::string::npos)
      << r.saida;

  for (const std::vector<std::string>& invalida :
       {std::vector<std::string>{"SEGUNDA", "08:30"}, {"SEG", "8:30"}, {"SEG", "08:15"}, {"SEG,,QUA;X", "08:30"}}) {
    r = agenda(invalida);
    EXPECT_EQ(r.termino.codigo, 2) << invalida[0] << " " << invalida[1] << "\n" << r.saida;
    EXPECT_EQ(PastaTemp::le(inst / "KOVA.INI"), antes);
  }

  r = agenda({"qua, seg", "12:00,08:30"});
  EXPECT_EQ(r.termino.codigo, 0) << r.saida;
  EXPECT_NE(r.saida.find("Dias: SEG, QUA\nHorários: 08:30, 12:00\nPróxima verificação: seg 14/12 12:00\n"),
            std::string::npos)
      << r.saida;
  PastaTemp janela;
  janela.escreve("KOVA.INI", antes);
  schedule::TCONFDB conf([&] { return janela.caminho(); });
  conf.AgendaDownload().Semana[1].flag = conf.AgendaDownload().Semana[3].flag = "S";
  conf.AgendaDownload().Hora[17].flag = conf.AgendaDownload().Hora[24].flag = "S";
  schedule::GravaAgenda(conf, janela.caminho(), platform::AmbienteFixo());
  EXPECT_EQ(PastaTemp::le(inst / "KOVA.INI"), PastaTemp::le(janela / "KOVA.INI"));
  EXPECT_NE(PastaTemp::le(inst / "KOVA.INI").find("Download_Semana=SEG;QUA;\r\nDownload_Hora=08:30;12:00;\r\n"),
            std::string::npos);

  r = agenda({});
  EXPECT_EQ(r.termino.codigo, 0) << r.saida;
  EXPECT_NE(r.saida.find("Próxima verificação: seg 14/12 12:00\n"), std::string::npos) << r.saida;
  r = agenda({"", ""});
  EXPECT_EQ(r.termino.codigo, 1) << r.saida;
  EXPECT_NE(PastaTemp::le(inst / "KOVA.INI").find("Download_Semana=\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kova::testes

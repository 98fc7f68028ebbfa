// End-to-end: "renovador --agendado" as a process over a demo installation.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "agendado.h"
#include "pe/gera_pe.h"
#include "platform/codificacao.h"
#include "platform/processo.h"
#include "platform/trava.h"
#include "publicacao.h"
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
  ::setenv("KOVA_RELOGIO_INICIO", "2024-02-05 08:30", 1);  // a Monday
  const fs::path programa = inst / "renovador";
  bool terminado = false;
  const auto r = platform::ExecutaCapturando({programa.string(), "--servico"}, inst.caminho().string(), [&] {
    if (terminado || (Historicos().empty() && !fs::exists(inst / "modulo.exe_old"))) return;
    for (const auto& p : platform::ListaProcessos())
      if (p.programa == programa.string()) ::kill(p.pid, SIGTERM);
    terminado = true;
  });
  ::unsetenv("KOVA_RELOGIO_INICIO");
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

}  // namespace
}  // namespace kova::testes

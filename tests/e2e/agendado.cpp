#include "agendado.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "versao.h"

namespace kova::testes {

namespace fs = std::filesystem;

void Agendado::SetUp() {
  const char* bin = std::getenv("KOVA_BINARY_DIR");
  const fs::path renovador = fs::path(bin ? bin : "") / "src/app/renovadord";
  if (!fs::exists(renovador)) GTEST_SKIP() << "renovadord não compilado";
  // Copied rather than linked, so the permission change below applies to this installation's copy
  // only.
  fs::copy_file(renovador, inst / "renovador");
  // Run as root, the program refuses files that other accounts may write.
  fs::permissions(inst / "renovador", fs::perms(0755));
  fs::create_directories(inst / "KOVA_8/ESQUEMA");
  // comBarra gives the installation path with its trailing separator, so the database path reads
  // as a folder under it.
  inst.escreve("KOVA.INI", "[KOVA]\r\nTipo=SERVIDOR\r\nCaminho_Base_Dados=" + inst.comBarra() + "KOVA_8/DADOS/\r\n");
  inst.escreve("downloadftp.ini", "[LOCAL]\r\nACELERADOR=0\r\n");
  publicados = {{"modulo.exe", "2.0.0.0"}, {"renovador", kVersaoProjeto}};
  for (const char* dll : {"7z.dll", "7za.dll"}) {
    publicados.push_back({dll, "9.20.0.0"});
    // The local libraries get the same bytes as the published ones, so they never count as
    // updates.
    inst.escreve(dll, BytesDoModulo(publicados.back()));
  }
  Publica();
  inst.escreve("modulo.exe", BytesDoModulo({"modulo.exe", "1.0.0.0"}));
}

void Agendado::escreveRenovador(const std::string& http) {
  inst.escreve("renovador.ini", "[SERVIDOR1]\r\nNome=Teste\r\nHTTP=" + http + "\r\n[BANCO]\r\nServidorLocal=\r\n");
  // A group- or other-writable renovador.ini makes a root run refuse to start, so the mode is
  // reset on every write.
  fs::permissions(inst / "renovador.ini", fs::perms(0644));
}

platform::Resultado Agendado::Executa(const std::string& http) {
  escreveRenovador(http);
  return platform::ExecutaCapturando({(inst / "renovador").string(), "--agendado"}, inst.caminho().string());
}

platform::Resultado Agendado::ExecutaApos(const std::string& antes, const std::string& http) {
  escreveRenovador(http);
  // The shell gets the program path as $0 and `exec`s it after `antes`, so settings such as umask
  // carry into renovador itself.
  return platform::ExecutaCapturando(
      {"/bin/sh", "-c", antes + " && exec \"$0\" --agendado", (inst / "renovador").string()}, inst.caminho().string());
}

platform::Resultado Agendado::ExecutaServico(const std::string& inicio, const std::function<bool()>& pronto) {
  ::setenv("KOVA_RELOGIO_INICIO", inicio.c_str(), 1);
  const fs::path programa = inst / "renovador";
  bool terminado = false;
  auto r = platform::ExecutaCapturando({programa.string(), "--servico"}, inst.caminho().string(), [&] {
    // terminado keeps the SIGTERM to one round once `pronto` has first held.
    if (terminado || !pronto()) return;
    for (const auto& p : platform::ListaProcessos())
      if (p.programa == programa.string()) ::kill(p.pid, SIGTERM);
    terminado = true;
  });
  ::unsetenv("KOVA_RELOGIO_INICIO");
  return r;
}

void Agendado::MataNoPasso(const std::string& passo) {
  const fs::path marca = inst / "pausou";
  fs::remove(marca);
  // The hook value is "step:marker path"; it is set only around the start so later children do not
  // inherit it.
  setenv("KOVA_TESTE_PAUSA", (passo + ":" + marca.string()).c_str(), 1);
  platform::Processo p = platform::IniciaProcesso({(inst / "renovador").string(), "--agendado"}, inst.comBarra());
  unsetenv("KOVA_TESTE_PAUSA");
  ASSERT_TRUE(p.iniciado());
  std::optional<platform::Termino> fim;
  // Polls every 50 ms for up to 1200 rounds (60 s), stopping when the marker appears or the
  // process ends by itself.
  for (int i = 0; i < 1200 && !fs::exists(marca) && !(fim = p.Terminou()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(marca)) << "a execução não parou em " << passo;
  // A paused child is killed outright and reaped, so nothing of the run's own cleanup happens.
  if (!fim) {
    ::kill(p.pid(), SIGKILL);
    p.Espera();
  }
  fs::remove(marca);
}

void Agendado::Publica() { testes::Publica(servidor / "web/contabilidade/kova8zip", publicados); }

std::vector<fs::path> Agendado::Historicos() const {
  std::vector<fs::path> r;
  // A missing DownloadLog folder gives an empty list rather than an error.
  if (fs::exists(inst / "DownloadLog"))
    for (const auto& f : fs::directory_iterator(inst / "DownloadLog")) r.push_back(f.path());
  return r;
}

}  // namespace kova::testes

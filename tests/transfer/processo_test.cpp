/*
 * Tests the platform process layer. It covers splitting a command line by the Windows quoting
 * rules, running a program while capturing its output, refusing missing programs or bad working
 * folders, and waiting on a running child with a pump callback while it shows in the process list.
 */
#include "platform/processo.h"

#include <gtest/gtest.h>

#include <csignal>

#include "temp_dir.h"

namespace kova::platform {
namespace {

// Backslashes are literal unless they come before a quote; doubled quotes inside quotes give one
// quote; blank input gives no arguments.
TEST(Processo, LinhaDeComandoComAsRegrasDoWindows) {
  using V = std::vector<std::string>;
  struct Caso {
    const char* linha;
    V esperado;
  } casos[] = {
      {R"("C:\Program Files\a.exe" /SILENT /NORESTART)", {R"(C:\Program Files\a.exe)", "/SILENT", "/NORESTART"}},
      {R"(prog "a b" c)", {"prog", "a b", "c"}},
      {R"(p "" "x")", {"p", "", "x"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p "a\\" b)", {"p", R"(a\)", "b"}},
      {R"(p a\b\c)", {"p", R"(a\b\c)"}},
      {R"(p "a""b")", {"p", R"(a"b)"}},
      {"  p \t x  ", {"p", "x"}},
      {R"("c:\dir\" x)", {R"(c:\dir\)", "x"}},
      {"", {}},
  };
  for (auto& c : casos) EXPECT_EQ(DivideLinhaComando(c.linha), c.esperado) << c.linha;
}

TEST(Processo, CapturaSaidaGrandeECodigo) {
  testes::PastaTemp p;
  // 2 MiB on stdout: far more than a pipe holds.
  auto r = ExecutaCapturando({"/bin/sh", "-c", "head -c 2097152 /dev/zero; echo erro >&2; pwd >&2; exit 7"},
                             p.caminho().string());
  ASSERT_TRUE(r.iniciado);
  EXPECT_TRUE(r.termino.normal);
  EXPECT_EQ(r.termino.codigo, 7);
  // 2097152 zero bytes + "erro\n" (5) + the folder path + "\n" (1): stderr is captured into saida
  // after stdout, and pwd shows the working folder.
  EXPECT_EQ(r.saida.size(), 2097152u + 5 + p.caminho().string().size() + 1);
  EXPECT_TRUE(r.saida.ends_with("erro\n" + p.caminho().string() + "\n"));
}

TEST(Processo, NaoIniciaProgramaAusenteOuPastaInvalida) {
  EXPECT_FALSE(IniciaProcesso({"/nao/existe"}).iniciado());
  EXPECT_FALSE(IniciaProcesso({"programa-que-nao-existe-kova"}).iniciado());
  EXPECT_FALSE(IniciaProcesso({"/bin/true"}, "/pasta/que/nao/existe").iniciado());
  EXPECT_FALSE(IniciaProcesso({}).iniciado());
  EXPECT_FALSE(ExecutaCapturando({"/nao/existe"}).iniciado);
}

TEST(Processo, EsperaComBombaEListaDeProcessos) {
  auto p = IniciaProcesso({"sleep", "30"});
  ASSERT_TRUE(p.iniciado());
  bool achou = false;
  for (auto& i : ListaProcessos()) achou |= i.pid == p.pid() && i.programa.ends_with("/sleep");
  EXPECT_TRUE(achou);
  EXPECT_FALSE(p.Terminou());
  int bombas = 0;
  // The callback runs repeatedly while waiting; the third call kills the child, so it ends
  // abnormally with SIGKILL.
  auto fim = p.Espera([&] {
    if (++bombas == 3) MataProcesso(p.pid());
  });
  EXPECT_FALSE(fim.normal);
  EXPECT_EQ(fim.codigo, SIGKILL);
  EXPECT_GE(bombas, 3);
}

}  // namespace
}  // namespace kova::platform

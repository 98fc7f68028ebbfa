// The application's start on a terminal, as a program of its own: this test's
// executable, linked into a temporary installation, runs the window's entry
// point there when KOVA_TESTE_JANELA is set. Its message boxes are answered at
// once and their texts written to standard output, as is the main window when
// it opens (which ends the program).
#include "app/aplicacao.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ipc_teste.h"
#include "platform/processo.h"
#include "temp_dir.h"

namespace kova::testes {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFilho = "KOVA_TESTE_JANELA";

void Observa() {
  if (!std::getenv(kFilho)) return;
  auto* t = new QTimer(qApp);
  QObject::connect(t, &QTimer::timeout, [] {
    if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      std::printf("caixa: %s\n", caixa->text().toStdString().c_str());
      std::fflush(stdout);
      caixa->reject();
      return;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName() == "FKOVADownload") {
        std::printf("janela principal aberta\n");
        std::fflush(stdout);
        QCoreApplication::exit(99);
      }
  });
  t->start(10);
}
Q_COREAPP_STARTUP_FUNCTION(Observa)

// The window's start in the installation `inst` (this executable linked there as "renovador").
platform::Resultado IniciaJanela(const PastaTemp& inst) {
  const fs::path programa = inst / "renovador";
  std::error_code ec;
  fs::create_hard_link(fs::read_symlink("/proc/self/exe"), programa, ec);
  if (ec) fs::copy_file(fs::read_symlink("/proc/self/exe"), programa);
  ::setenv(kFilho, "1", 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  auto r = platform::ExecutaCapturando({programa.string()}, inst.caminho().string());
  ::unsetenv(kFilho);
  return r;
}

// The account's message folder unusable: the window for the main module's reply
// cannot be made, so the start is refused (no main window) with the reason in a box.
TEST(InicioNoTerminal, SemJanelaParaARespostaAAutorizacaoERecusada) {
  struct Caso {
    const char* nome;
    void (*estraga)(const fs::path& pasta);
  };
  const Caso casos[] = {
      {"pasta aberta a outros",
       [](const fs::path& p) {
         fs::create_directory(p);
         ::chmod(p.c_str(), 0777);
       }},
      {"pasta de outra conta",
       [](const fs::path& p) {
         fs::create_directory(p);
         ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
       }},
      {"um arquivo no lugar", [](const fs::path& p) { std::ofstream(p).put('x'); }},
  };
  if (::geteuid() != 0) GTEST_SKIP() << "precisa de root para dar a pasta a outra conta";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    PastaMensagensTemp mensagens;
    const fs::path pasta = mensagens.raiz() / "run/kova";
    c.estraga(pasta);
    PastaTemp inst;
    inst.escreve("KOVA.INI", "[KOVA]\r\nTipo=TERMINAL\r\n");
    const auto r = IniciaJanela(inst);
    ASSERT_TRUE(r.iniciado);
    EXPECT_TRUE(r.termino.normal);
    EXPECT_EQ(r.termino.codigo, 0) << r.saida;
    EXPECT_EQ(r.saida.find("janela principal aberta"), std::string::npos) << r.saida;
    EXPECT_NE(r.saida.find("caixa: O seguinte erro ocorreu..."), std::string::npos) << r.saida;
    EXPECT_NE(r.saida.find(pasta.string()), std::string::npos) << r.saida;
  }
}

// As root, a program folder that other accounts may write stops the window's
// start with the reason in a box, before anything else (on the server too,
// which asks no main module).
TEST(InicioComoRoot, PastaQueOutrasContasGravamRecusaAJanela) {
  if (::geteuid() != 0) GTEST_SKIP() << "a regra vale para root";
  PastaTemp inst;
  inst.escreve("KOVA.INI", "[KOVA]\r\nTipo=SERVIDOR\r\n");
  ::chmod(inst.caminho().c_str(), 0770);
  const auto r = IniciaJanela(inst);
  ASSERT_TRUE(r.iniciado);
  EXPECT_TRUE(r.termino.normal);
  EXPECT_EQ(r.termino.codigo, 1) << r.saida;
  EXPECT_EQ(r.saida.find("janela principal aberta"), std::string::npos) << r.saida;
  EXPECT_NE(r.saida.find("caixa: O atualizador roda com direitos de administrador e não continua"), std::string::npos)
      << r.saida;
  EXPECT_NE(r.saida.find("A pasta " + inst.caminho().string() + " (dono root (uid 0), modo 0770)"), std::string::npos)
      << r.saida;
}

}  // namespace
}  // namespace kova::testes

int main(int argc, char** argv) {
  if (std::getenv(kova::testes::kFilho)) return kova::app::ExecutaJanela(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

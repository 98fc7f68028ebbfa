/*
 * Checks PreparaDialogoArquivos on a real QFileDialog. A folder's type column must read "Pasta",
 * and the installed delegate must format the modification-date column as DD/MM/YYYY HH:MM.
 */
#include "app/dialogo_arquivos.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <filesystem>

#include "app_teste.h"
#include "temp_dir.h"

namespace kova::app {
namespace {

// The file dialog as the window opens it: "Pasta", not "Folder"; dates as
// DD/MM/YYYY HH:MM, not in the machine's locale.
TEST(DialogoArquivos, TiposEDatasEmPortugues) {
  testes::AppQt();
  testes::PastaTemp pasta;
  std::filesystem::create_directories(pasta / "sub");
  QFileDialog d;
  PreparaDialogoArquivos(d);
  auto* modelo = d.findChild<QFileSystemModel*>();
  ASSERT_NE(modelo, nullptr);
  // The spy exists before setDirectory, so that no directoryLoaded signal is missed.
  QSignalSpy carregada(modelo, &QFileSystemModel::directoryLoaded);
  d.setDirectory(QString::fromStdString(pasta.caminho().string()));
  while (modelo->rowCount(modelo->index(QString::fromStdString(pasta.caminho().string()))) == 0) carregada.wait();
  const QModelIndex sub = modelo->index(QString::fromStdString((pasta / "sub").string()));
  ASSERT_TRUE(sub.isValid());
  // Column 2 of QFileSystemModel is the type, and column 3 the modification date.
  EXPECT_EQ(sub.sibling(sub.row(), 2).data().toString(), "Pasta");
  // The delegate must be the dialog's own DatasBrasileiras, whose texto gives the shown date.
  auto* datas = qobject_cast<DatasBrasileiras*>(d.itemDelegate());
  ASSERT_NE(datas, nullptr);
  EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")
                  .match(datas->texto(sub.sibling(sub.row(), 3)))
                  .hasMatch());
}

}  // namespace
}  // namespace kova::app

/*
 * Shows file dates as day/month/year: a delegate draws the date column again from the file's own
 * timestamp, and the preparation switches the dialog to Qt's own widgets so that this delegate is
 * the one drawing.
 */
#include "app/dialogo_arquivos.h"

#include <QFileDialog>
#include <QFileSystemModel>

namespace kova::app {

QString DatasBrasileiras::texto(const QModelIndex& indice) const {
  const auto* modelo = qobject_cast<const QFileSystemModel*>(indice.model());
  // Column 3 is QFileSystemModel's modification date; other columns, other models and invalid
  // dates keep the model's text.
  if (modelo && indice.column() == 3) {
    const QDateTime d = modelo->lastModified(indice);
    if (d.isValid()) return d.toString("dd/MM/yyyy HH:mm");
  }
  return indice.data().toString();
}

void DatasBrasileiras::initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const {
  QStyledItemDelegate::initStyleOption(opcao, indice);
  if (indice.column() == 3) opcao->text = texto(indice);
}

void PreparaDialogoArquivos(QFileDialog& d) {
  // Item delegates apply only to the non-native dialog.
  d.setOption(QFileDialog::DontUseNativeDialog);
  d.setItemDelegate(new DatasBrasileiras(&d));
}

}  // namespace kova::app

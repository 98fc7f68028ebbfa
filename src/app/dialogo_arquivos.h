#pragma once
// The toolkit's own file dialog, in Portuguese throughout: its texts come from
// the translations, its dates in the Brazilian format whatever the machine's locale.
#include <QStyledItemDelegate>

class QFileDialog;

namespace kova::app {

// The file model writes dates in the machine's locale ("14 Dec 2026"): the
// modification column is drawn again from the date itself.
class DatasBrasileiras : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The text of a cell as drawn.
  QString texto(const QModelIndex& indice) const;

 protected:
  void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override;
};

void PreparaDialogoArquivos(QFileDialog& d);

}  // namespace kova::app

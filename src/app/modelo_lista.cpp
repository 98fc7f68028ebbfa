/*
 * Presents a catalog::ListaModulos as a flat Qt table: one row per module, columns from
 * kColunasLista, and a checkable first column. The model holds a reference, not a copy, and reads
 * the list on every call, so after the list changes recarrega must run to make views query it
 * again.
 */
#include "app/modelo_lista.h"

#include <QBrush>
#include <QColor>

namespace kova::app {

namespace {

QColor Qt_(catalog::Cor c) { return QColor(c.r, c.g, c.b); }

// Only Direita aligns right; every other value aligns left, always vertically centred.
QVariant Alinhamento(int coluna) {
  const auto a = catalog::kColunasLista[static_cast<std::size_t>(coluna)].alinhamento;
  return QVariant::fromValue(Qt::AlignVCenter | (a == catalog::Alinhamento::Direita ? Qt::AlignRight : Qt::AlignLeft));
}

}  // namespace

ModeloLista::ModeloLista(catalog::ListaModulos& lista, QObject* pai) : QAbstractTableModel(pai), lista_(lista) {}

// A valid parent has no children, which keeps the table flat.
int ModeloLista::rowCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : static_cast<int>(lista_.Quantidade());
}

int ModeloLista::columnCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : static_cast<int>(catalog::kColunasLista.size());
}

QVariant ModeloLista::data(const QModelIndex& indice, int papel) const {
  // Rows past the current count yield nothing, which covers indexes left over after the list
  // shrinks.
  if (!indice.isValid() || indice.row() >= rowCount()) return {};
  const auto linha = static_cast<std::size_t>(indice.row());
  const catalog::LinhaModulo& l = lista_[linha];
  const int c = indice.column();
  switch (papel) {
    case Qt::DisplayRole:
      // Column c above 0 reads subitens[c-1], so each row needs one subitem per column after the
      // first.
      return QString::fromStdString(c == 0 ? l.caption : l.subitens[static_cast<std::size_t>(c - 1)]);
    case Qt::CheckStateRole:
      if (c == 0) return l.marcado ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::BackgroundRole:
      // Colours come from the list per row and can depend on the mark, which is why setData
      // signals the whole row.
      return QBrush(Qt_(lista_.Cores(linha).fundo));
    case Qt::ForegroundRole:
      return QBrush(Qt_(lista_.Cores(linha).texto));
    case Qt::TextAlignmentRole:
      return Alinhamento(c);
    default:
      return {};
  }
}

bool ModeloLista::setData(const QModelIndex& indice, const QVariant& valor, int papel) {
  if (!indice.isValid() || indice.column() != 0 || papel != Qt::CheckStateRole) return false;
  // Only Qt::Checked marks the row; any other state clears it.
  lista_[static_cast<std::size_t>(indice.row())].marcado = valor.toInt() == Qt::Checked;
  // The whole row changes colour.
  emit dataChanged(index(indice.row(), 0), index(indice.row(), columnCount() - 1));
  return true;
}

Qt::ItemFlags ModeloLista::flags(const QModelIndex& indice) const {
  if (!indice.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Only the first column carries a checkbox.
  if (indice.column() == 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant ModeloLista::headerData(int secao, Qt::Orientation orientacao, int papel) const {
  if (orientacao != Qt::Horizontal || secao < 0 || secao >= columnCount()) return {};
  if (papel == Qt::DisplayRole)
    return QString::fromUtf8(catalog::kColunasLista[static_cast<std::size_t>(secao)].titulo);
  if (papel == Qt::TextAlignmentRole) return Alinhamento(secao);
  return {};
}

// The empty reset makes every view drop its cached rows and read counts and data again.
void ModeloLista::recarrega() {
  beginResetModel();
  endResetModel();
}

}  // namespace kova::app

#pragma once
// Qt view model of the module list `lista`: the six columns over the core's rows.
#include <QAbstractTableModel>

#include "catalog/lista_modulos.h"

namespace kova::app {

class ModeloLista : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ModeloLista(catalog::ListaModulos& lista, QObject* pai = nullptr);

  int rowCount(const QModelIndex& pai = {}) const override;
  int columnCount(const QModelIndex& pai = {}) const override;
  QVariant data(const QModelIndex& indice, int papel) const override;
  bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override;
  Qt::ItemFlags flags(const QModelIndex& indice) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

  // The rows changed under the model (filled, cleared, ticked by a run).
  void recarrega();

 private:
  catalog::ListaModulos& lista_;
};

}  // namespace kova::app

#ifndef FWETASKUNDOPROXYMODEL_H
#define FWETASKUNDOPROXYMODEL_H

#include "KxQTree/KxQAbstractIdentityProxyModel.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>

class FWEUndoStack;

/// Identity proxy over a task model: renames and switching a goal's task
/// lists become undoable commands; it keeps the row a drag hovers over.
class FWETaskUndoProxyModel : public KxQAbstractIdentityProxyModel
{
  Q_OBJECT

public:
  FWETaskUndoProxyModel(QObject *undoStack, QObject *parent);
  ~FWETaskUndoProxyModel() override;

  KxQAbstractIdentityProxyModel *clone() override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

public slots:
  void onUndoRedoSignal();

private:
  QPointer<FWEUndoStack> myUndoStackPtr;
  QList<int> myCommandRoles;
  QPersistentModelIndex myDragTarget;
};

#endif // FWETASKUNDOPROXYMODEL_H

#ifndef FWEUNDOPROXYMODEL_H
#define FWEUNDOPROXYMODEL_H

#include "KxQTree/KxQAbstractIdentityProxyModel.h"

#include <QPointer>

class FWEUndoStack;
class KxQArgModel;
class KxQArgModelAbstractVisitor;

/// Identity proxy over a parameter model that turns each edit into an
/// undoable command on its undo stack, and answers the highlight roles.
class FWEUndoProxyModel : public KxQAbstractIdentityProxyModel
{
  Q_OBJECT

public:
  enum
  {
    HIGHLIGHT_ROLE = 272,
    HIGHLIGHT_ALL_ROLE = 274,
    DRAG_TARGET_ROLE = 291
  };

  FWEUndoProxyModel(QObject *undoStack, QObject *parent);
  ~FWEUndoProxyModel() override;

  KxQAbstractIdentityProxyModel *clone() override;
  virtual bool visit(KxQArgModelAbstractVisitor *visitor, const QModelIndex &parent);
  virtual KxQArgModel *argModel();
  virtual void refresh();

  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  void setSourceModel(QAbstractItemModel *sourceModel) override;

public slots:
  virtual void onMapItemRenamed(QModelIndex index);

private:
  bool isEqualValue(const QModelIndex &index, const QVariant &value) const;
  bool visitRows(KxQArgModelAbstractVisitor *visitor, const QModelIndex &parent);

  QString myHighlightRowName;
  QString myHighlightParentName;
  QString myHighlightText;
  QPointer<FWEUndoStack> myUndoStackPtr;
};

#endif // FWEUNDOPROXYMODEL_H

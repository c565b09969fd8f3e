#ifndef KXQARGVALUEPROXYDELEGATE_H
#define KXQARGVALUEPROXYDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

#include <QMap>

/// Hands each cell to the delegate of its row's editor kind, made once.
class KxQArgValueProxyDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgValueProxyDelegate(QObject *parent = nullptr);

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  const KxQArgBaseDelegate *textDelegate(const QModelIndex &index) const override;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;
  QStyledItemDelegate *delegateForIndex(const QModelIndex &index) const;

private:
  mutable QMap<int, QStyledItemDelegate *> myDelegates;
};

#endif // KXQARGVALUEPROXYDELEGATE_H

#ifndef KXQARGDISPLAYPROXYDELEGATE_H
#define KXQARGDISPLAYPROXYDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

#include <QMap>

/// Column 0: hands list rows and separators to their delegates.
class KxQArgDisplayProxyDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgDisplayProxyDelegate(QObject *parent = nullptr);
  ~KxQArgDisplayProxyDelegate() override;

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  const KxQArgBaseDelegate *textDelegate(const QModelIndex &index) const override;
  QStyledItemDelegate *delegateForIndex(const QModelIndex &index) const;

private:
  mutable QMap<int, QStyledItemDelegate *> myDelegates;
};

#endif // KXQARGDISPLAYPROXYDELEGATE_H

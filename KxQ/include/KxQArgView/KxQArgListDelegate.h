#ifndef KXQARGLISTDELEGATE_H
#define KXQARGLISTDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

/// A list parameter's name in bold; no editor.
class KxQArgListDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgListDelegate(QObject *parent = nullptr);

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

#endif // KXQARGLISTDELEGATE_H

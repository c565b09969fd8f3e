#ifndef KXQARGSEPARATORDELEGATE_H
#define KXQARGSEPARATORDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

/// Separator rows: three bands across every column; no editor.
class KxQArgSeparatorDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgSeparatorDelegate(QObject *parent = nullptr);

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

#endif // KXQARGSEPARATORDELEGATE_H

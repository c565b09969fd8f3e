#ifndef KXQTASKINPROGRESSDELEGATE_H
#define KXQTASKINPROGRESSDELEGATE_H

#include "KxQTaskView/KxQTaskBaseDelegate.h"

/// Leaves the task in progress to the in-progress filter's icon and bold
/// font; every other row is painted as rich text.
class KxQTaskInProgressDelegate : public KxQTaskBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQTaskInProgressDelegate(QObject *parent = nullptr);

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  void paintTaskText(QPainter *painter, const QStyleOptionViewItem &option,
                     const QModelIndex &index) const override;
};

#endif // KXQTASKINPROGRESSDELEGATE_H

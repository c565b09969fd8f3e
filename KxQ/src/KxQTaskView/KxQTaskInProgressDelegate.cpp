#include "KxQTaskView/KxQTaskInProgressDelegate.h"

#include "KxQTaskView/KxQTaskInProgressProxyFilter.h"

KxQTaskInProgressDelegate::KxQTaskInProgressDelegate(QObject *parent) : KxQTaskBaseDelegate(parent)
{
}

void KxQTaskInProgressDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
  if (index.data(KxQTaskInProgressProxyFilter::IS_TASK_IN_PROGRESS_ROLE).toBool())
    QStyledItemDelegate::paint(painter, option, index);
  else
    KxQTaskBaseDelegate::paint(painter, option, index);
}

void KxQTaskInProgressDelegate::paintTaskText(QPainter *painter, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
  KxQTaskBaseDelegate::paintTaskText(painter, option, index);
}

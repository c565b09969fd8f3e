#include "KxQArgView/KxQArgSeparatorDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQCore/KxQGlobal.h"

#include <QPainter>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgSeparatorDelegate";
} // namespace

KxQArgSeparatorDelegate::KxQArgSeparatorDelegate(QObject *parent) : KxQArgBaseDelegate(parent) {}

void KxQArgSeparatorDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return;
  painter->save();
  QStyleOptionViewItem completed(option);
  initStyleOption(&completed, index);
  const int d = qMax(0, completed.decorationSize.width());
  const QRect r = completed.rect;
  const int x = r.left() - (completed.decorationPosition == QStyleOptionViewItem::Left ? d : 0);
  const int width = r.width() + d;
  painter->fillRect(QRect(x, r.top(), width, 1), Qt::lightGray);
  painter->translate(0, 1);
  painter->fillRect(QRect(x, r.top(), width, r.height() - 4), Qt::white);
  painter->fillRect(QRect(x, r.top() + r.height() - 4, width, 3), Qt::gray);
  painter->restore();
}

QSize KxQArgSeparatorDelegate::sizeHint(const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
  return index.data(Qt::SizeHintRole).toSize();
}

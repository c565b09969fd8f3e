#include "KxQArgView/KxQArgListDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQCore/KxQGlobal.h"

#include <QPainter>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgListDelegate";
} // namespace

KxQArgListDelegate::KxQArgListDelegate(QObject *parent) : KxQArgBaseDelegate(parent) {}

void KxQArgListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return;
  if (index.column() != 0)
    return;
  painter->save();
  QStyleOptionViewItem completed(option);
  initStyleOption(&completed, index);
  completed.font.setWeight(75);
  KxQArgBaseDelegate::paint(painter, completed, index);
  painter->restore();
}

QSize KxQArgListDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (index.column() == 0)
    size.setWidth(size.width() + 20);
  return size;
}

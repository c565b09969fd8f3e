#include "KxQArgView/KxQArgDescProxyDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgView/KxQArgSeparatorDelegate.h"
#include "KxQArgView/KxQArgWordWrapDelegate.h"
#include "KxQCore/KxQGlobal.h"

namespace
{
const char *const UNIT = "KxQArgView/KxQArgDescProxyDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgDescProxyDelegate::KxQArgDescProxyDelegate(QObject *parent)
    : QStyledItemDelegate(parent), myWrapWidth(-1)
{
}

KxQArgDescProxyDelegate::~KxQArgDescProxyDelegate()
{
  qDeleteAll(myDelegates);
}

QStyledItemDelegate *KxQArgDescProxyDelegate::delegateForIndex(const QModelIndex &index) const
{
  if (!KXQ_ASSERT(index.model() != NULL, UNIT))
    return nullptr;
  return cached(&myDelegates, kindOf(index),
                [](int kind) -> QStyledItemDelegate *
                {
                  switch (kind)
                  {
                  case KxQArgModel::EDITOR_SEPARATOR:
                    return new KxQArgSeparatorDelegate();
                  case KxQArgModel::EDITOR_DESCRIPTION:
                    return new KxQArgWordWrapDelegate();
                  default:
                    return nullptr;
                  }
                });
}

void KxQArgDescProxyDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
  if (QStyledItemDelegate *delegate = delegateForIndex(index))
    delegate->paint(painter, option, index);
  else
    QStyledItemDelegate::paint(painter, option, index);
}

QSize KxQArgDescProxyDelegate::sizeHint(const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
  QStyledItemDelegate *delegate = delegateForIndex(index);
  if (delegate == nullptr)
    return QStyledItemDelegate::sizeHint(option, index);
  if (KxQArgWordWrapDelegate *wrap = qobject_cast<KxQArgWordWrapDelegate *>(delegate))
    wrap->setWrapWidth(myWrapWidth);
  return delegate->sizeHint(option, index);
}

#include "KxQArgView/KxQArgDisplayProxyDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgView/KxQArgListDelegate.h"
#include "KxQArgView/KxQArgSeparatorDelegate.h"
#include "KxQCore/KxQGlobal.h"

namespace
{
const char *const UNIT = "KxQArgView/KxQArgDisplayProxyDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgDisplayProxyDelegate::KxQArgDisplayProxyDelegate(QObject *parent) : KxQArgBaseDelegate(parent)
{
}

KxQArgDisplayProxyDelegate::~KxQArgDisplayProxyDelegate()
{
  qDeleteAll(myDelegates);
}

QStyledItemDelegate *KxQArgDisplayProxyDelegate::delegateForIndex(const QModelIndex &index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT) ||
      !KXQ_ASSERT_TEXT(index.model() != nullptr, "model != NULL", UNIT))
    return nullptr;
  return cached(&myDelegates, kindOf(index),
                [](int kind) -> QStyledItemDelegate *
                {
                  switch (kind)
                  {
                  case KxQArgModel::EDITOR_NULL:
                    return new KxQArgListDelegate();
                  case KxQArgModel::EDITOR_SEPARATOR:
                    return new KxQArgSeparatorDelegate();
                  default:
                    return nullptr;
                  }
                });
}

void KxQArgDisplayProxyDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
  if (QStyledItemDelegate *delegate = delegateForIndex(index))
    delegate->paint(painter, option, index);
  else
    KxQArgBaseDelegate::paint(painter, option, index);
}

QSize KxQArgDisplayProxyDelegate::sizeHint(const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
  if (QStyledItemDelegate *delegate = delegateForIndex(index))
    return delegate->sizeHint(option, index);
  return KxQArgBaseDelegate::sizeHint(option, index);
}

const KxQArgBaseDelegate *KxQArgDisplayProxyDelegate::textDelegate(const QModelIndex &index) const
{
  const auto *delegate = qobject_cast<const KxQArgBaseDelegate *>(delegateForIndex(index));
  return delegate != nullptr ? delegate : this;
}

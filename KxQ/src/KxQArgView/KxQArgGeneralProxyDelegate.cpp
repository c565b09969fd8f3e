#include "KxQArgView/KxQArgGeneralProxyDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgView/KxQArgSeparatorDelegate.h"
#include "KxQCore/KxQGlobal.h"

namespace
{
const char *const UNIT = "KxQArgView/KxQArgGeneralProxyDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

FORWARDING_PROXY(KxQArgGeneralProxyDelegate)

KxQArgGeneralProxyDelegate::KxQArgGeneralProxyDelegate(QObject *parent) : KxQArgBaseDelegate(parent)
{
}

QStyledItemDelegate *KxQArgGeneralProxyDelegate::delegateForIndex(const QModelIndex &index) const
{
  if (!KXQ_ASSERT(index.model() != NULL, UNIT))
    return nullptr;
  QObject *owner = parent();
  return cached(&myDelegates, kindOf(index),
                [owner](int kind) -> QStyledItemDelegate *
                {
                  if (kind == KxQArgModel::EDITOR_SEPARATOR)
                    return new KxQArgSeparatorDelegate(owner);
                  return nullptr;
                });
}

QWidget *KxQArgGeneralProxyDelegate::createEditor(QWidget *parent,
                                                  const QStyleOptionViewItem &option,
                                                  const QModelIndex &index) const
{
  if (QStyledItemDelegate *delegate = delegateForIndex(index))
    return delegate->createEditor(parent, option, index);
  return QStyledItemDelegate::createEditor(parent, option, index);
}

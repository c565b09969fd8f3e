#include "KxQTaskView/KxQTaskDisplayProxyDelegate.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"
#include "KxQTaskView/KxQTaskCheckboxDelegate.h"
#include "KxQTaskView/KxQTaskTextDelegate.h"

#include <QTreeView>

namespace
{
const char *UNIT = "KxQTaskView/KxQTaskDisplayProxyDelegate";
typedef KxQTaskModelInterface I;
} // namespace

KxQTaskDisplayProxyDelegate::KxQTaskDisplayProxyDelegate(QObject *view)
    : KxQTaskBaseDelegate(view), myView(view)
{
}

KxQTaskDisplayProxyDelegate::~KxQTaskDisplayProxyDelegate()
{
  qDeleteAll(myDelegates);
}

KxQTaskBaseDelegate *KxQTaskDisplayProxyDelegate::delegateForIndex(const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(index.model() != nullptr, "model != NULL", UNIT))
    return nullptr;
  int kind = index.data(I::DELEGATE_TYPE_ROLE).toInt();
  if (kind == 0 && !myIsSourceTree && !isInGoalsList(index) &&
      index.parent().data(I::IS_TASK_GOAL_ROLE).toBool() && index.model()->hasChildren(index))
    kind = 1;
  auto *view = qobject_cast<QTreeView *>(myView);
  KxQTaskBaseDelegate *delegate = myDelegates.value(kind, nullptr);
  if (delegate == nullptr)
  {
    if (kind == 0)
    {
      delegate = new KxQTaskTextDelegate();
      connect(delegate, &KxQTaskBaseDelegate::taskNamed, this, &KxQTaskBaseDelegate::taskNamed);
    }
    else if (kind == 1)
    {
      delegate = new KxQTaskCheckboxDelegate();
    }
    else
    {
      return nullptr;
    }
    connect(delegate, &KxQTaskBaseDelegate::newDropIndicatorLine, this,
            &KxQTaskBaseDelegate::newDropIndicatorLine);
    myDelegates.insert(kind, delegate);
  }
  delegate->setTreeInfo(myIsSourceTree, view);
  return delegate;
}

void KxQTaskDisplayProxyDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
  if (KxQTaskBaseDelegate *delegate = delegateForIndex(index))
    delegate->paint(painter, option, index);
  else
    KxQTaskBaseDelegate::paint(painter, option, index);
}

QSize KxQTaskDisplayProxyDelegate::sizeHint(const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
  if (KxQTaskBaseDelegate *delegate = delegateForIndex(index))
    return delegate->sizeHint(option, index);
  return QStyledItemDelegate::sizeHint(option, index);
}

QWidget *KxQTaskDisplayProxyDelegate::createEditor(QWidget *parent,
                                                   const QStyleOptionViewItem &option,
                                                   const QModelIndex &index) const
{
  if (KxQTaskBaseDelegate *delegate = delegateForIndex(index))
    return delegate->createEditor(parent, option, index);
  return QStyledItemDelegate::createEditor(parent, option, index);
}

void KxQTaskDisplayProxyDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
  if (KxQTaskBaseDelegate *delegate = delegateForIndex(index))
    delegate->setEditorData(editor, index);
  else
    QStyledItemDelegate::setEditorData(editor, index);
}

void KxQTaskDisplayProxyDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                               const QModelIndex &index) const
{
  if (KxQTaskBaseDelegate *delegate = delegateForIndex(index))
    delegate->setModelData(editor, model, index);
  else
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool KxQTaskDisplayProxyDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                              const QStyleOptionViewItem &option,
                                              const QModelIndex &index)
{
  if (auto *checkbox = qobject_cast<KxQTaskCheckboxDelegate *>(delegateForIndex(index)))
    return checkbox->editorEvent(event, model, option, index);
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

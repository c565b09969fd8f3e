#include "KxQArgView/KxQArgValueProxyDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgView/KxQArgBoolListDelegate.h"
#include "KxQArgView/KxQArgCheckBoxDelegate.h"
#include "KxQArgView/KxQArgChoicesListDelegate.h"
#include "KxQArgView/KxQArgColorDelegate.h"
#include "KxQArgView/KxQArgDigitalIOListDelegate.h"
#include "KxQArgView/KxQArgDoubleDelegate.h"
#include "KxQArgView/KxQArgIntDelegate.h"
#include "KxQArgView/KxQArgLLongDelegate.h"
#include "KxQArgView/KxQArgMapCoordTypeListDelegate.h"
#include "KxQArgView/KxQArgMapItemListDelegate.h"
#include "KxQArgView/KxQArgNullDelegate.h"
#include "KxQArgView/KxQArgRobotFileItemDelegate.h"
#include "KxQArgView/KxQArgSeparatorDelegate.h"
#include "KxQArgView/KxQArgTaskListDelegate.h"
#include "KxQArgView/KxQArgTextDelegate.h"
#include "KxQArgView/KxQArgTimeDelegate.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQArgView/KxQArgTreeViewEditorEventFilter.h"
#include "KxQCore/KxQGlobal.h"

#include <QLineEdit>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgValueProxyDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

FORWARDING_PROXY(KxQArgValueProxyDelegate)

KxQArgValueProxyDelegate::KxQArgValueProxyDelegate(QObject *parent) : KxQArgBaseDelegate(parent) {}

QStyledItemDelegate *KxQArgValueProxyDelegate::delegateForIndex(const QModelIndex &index) const
{
  if (!KXQ_ASSERT(index.model() != NULL, UNIT))
    return nullptr;
  QObject *owner = parent();
  return cached(&myDelegates, kindOf(index),
                [owner](int kind) -> QStyledItemDelegate *
                {
                  switch (kind)
                  {
                  case KxQArgModel::EDITOR_BOOL_LIST:
                    return new KxQArgBoolListDelegate(owner);
                  case KxQArgModel::EDITOR_CHOICES_LIST:
                    return new KxQArgChoicesListDelegate(owner);
                  case KxQArgModel::EDITOR_DIGITAL_IO_LIST:
                    return new KxQArgDigitalIOListDelegate(owner);
                  case KxQArgModel::EDITOR_MAP_ITEM_LIST:
                    return new KxQArgMapItemListDelegate(owner);
                  case KxQArgModel::EDITOR_MAP_COORD_TYPE_LIST:
                    return new KxQArgMapCoordTypeListDelegate(owner);
                  case KxQArgModel::EDITOR_TASK_LIST:
                    return new KxQArgTaskListDelegate(owner);
                  case KxQArgModel::EDITOR_INT:
                    return new KxQArgIntDelegate(owner);
                  case KxQArgModel::EDITOR_DOUBLE:
                    return new KxQArgDoubleDelegate(owner);
                  case KxQArgModel::EDITOR_LLONG:
                    return new KxQArgLLongDelegate(owner);
                  case KxQArgModel::EDITOR_TEXT:
                    return new KxQArgTextDelegate(owner);
                  case KxQArgModel::EDITOR_CHECK_BOX:
                    return new KxQArgCheckBoxDelegate(owner);
                  case KxQArgModel::EDITOR_COLOR:
                    return new KxQArgColorDelegate(owner);
                  case KxQArgModel::EDITOR_ROBOT_FILE_ITEM:
                    return new KxQArgRobotFileItemDelegate(owner);
                  case KxQArgModel::EDITOR_TIME:
                    return new KxQArgTimeDelegate(owner);
                  case KxQArgModel::EDITOR_NULL:
                    return new KxQArgNullDelegate(owner);
                  case KxQArgModel::EDITOR_SEPARATOR:
                    return new KxQArgSeparatorDelegate(owner);
                  default:
                    if (kind != -1)
                      KXQ_ASSERT(false, UNIT);
                    return nullptr;
                  }
                });
}

QWidget *KxQArgValueProxyDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
  QStyledItemDelegate *delegate = delegateForIndex(index);
  QWidget *editor = delegate != nullptr ? delegate->createEditor(parent, option, index)
                                        : QStyledItemDelegate::createEditor(parent, option, index);
  if (editor == nullptr)
    return nullptr;
  if (QLineEdit *lineEdit = qobject_cast<QLineEdit *>(editor))
  {
    lineEdit->deselect();
    lineEdit->end(false);
  }
  if (KxQArgTreeView *view = argTreeView(parent))
    editor->installEventFilter(view->editorEventFilter());
  return editor;
}

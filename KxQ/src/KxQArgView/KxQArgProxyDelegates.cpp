// The four column proxies: each hands a cell to the delegate of its row's
// editor kind, made once per proxy.

#include "KxQArgView/KxQArgDescProxyDelegate.h"
#include "KxQArgView/KxQArgDisplayProxyDelegate.h"
#include "KxQArgView/KxQArgGeneralProxyDelegate.h"
#include "KxQArgView/KxQArgValueProxyDelegate.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgView/KxQArgBoolListDelegate.h"
#include "KxQArgView/KxQArgCheckBoxDelegate.h"
#include "KxQArgView/KxQArgChoicesListDelegate.h"
#include "KxQArgView/KxQArgColorDelegate.h"
#include "KxQArgView/KxQArgDigitalIOListDelegate.h"
#include "KxQArgView/KxQArgDoubleDelegate.h"
#include "KxQArgView/KxQArgIntDelegate.h"
#include "KxQArgView/KxQArgLLongDelegate.h"
#include "KxQArgView/KxQArgListDelegate.h"
#include "KxQArgView/KxQArgMapCoordTypeListDelegate.h"
#include "KxQArgView/KxQArgMapItemListDelegate.h"
#include "KxQArgView/KxQArgNullDelegate.h"
#include "KxQArgView/KxQArgSeparatorDelegate.h"
#include "KxQArgView/KxQArgTaskListDelegate.h"
#include "KxQArgView/KxQArgTextDelegate.h"
#include "KxQArgView/KxQArgTimeDelegate.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQArgView/KxQArgTreeViewEditorEventFilter.h"
#include "KxQArgView/KxQArgWordWrapDelegate.h"
#include "KxQCore/KxQGlobal.h"

#include <QLineEdit>

namespace
{
const char* const UNIT = "KxQArgView/KxQArgProxyDelegates";

/// The row's editor kind; -1 for rows whose type has none, which are
/// painted and edited by the proxies' own defaults.
int kindOf(const QModelIndex& index)
{
  const QVariant kind = index.data(KxQArgModel::EDITOR_KIND_ROLE);
  return kind.isValid() ? kind.toInt() : -1;
}

/// The cached delegate of a kind, made by make on a miss (null: none).
template <class Make>
QStyledItemDelegate* cached(QMap<int, QStyledItemDelegate*>* cache, int kind, Make make)
{
  auto it = cache->constFind(kind);
  if (it != cache->constEnd())
    return it.value();
  QStyledItemDelegate* delegate = make(kind);
  if (delegate != nullptr)
    cache->insert(kind, delegate);
  return delegate;
}

QObject* parentWidgetOf(QObject* proxy)
{
  return proxy->parent();
}
} // namespace

// --- display (column 0) ------------------------------------------------------

KxQArgDisplayProxyDelegate::KxQArgDisplayProxyDelegate(QObject* parent)
  : KxQArgBaseDelegate(parent)
{
}

KxQArgDisplayProxyDelegate::~KxQArgDisplayProxyDelegate()
{
  qDeleteAll(myDelegates);
}

QStyledItemDelegate* KxQArgDisplayProxyDelegate::delegateForIndex(const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT) ||
      !KXQ_ASSERT_TEXT(index.model() != nullptr, "model != NULL", UNIT))
    return nullptr;
  return cached(&myDelegates, kindOf(index), [](int kind) -> QStyledItemDelegate* {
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

void KxQArgDisplayProxyDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
  if (QStyledItemDelegate* delegate = delegateForIndex(index))
    delegate->paint(painter, option, index);
  else
    KxQArgBaseDelegate::paint(painter, option, index);
}

QSize KxQArgDisplayProxyDelegate::sizeHint(const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
  if (QStyledItemDelegate* delegate = delegateForIndex(index))
    return delegate->sizeHint(option, index);
  return KxQArgBaseDelegate::sizeHint(option, index);
}

// --- general (columns 1, 3, 6, 7) and value (4, 5) -------------------------

#define FORWARDING_PROXY(Class)                                                                \
  void Class::paint(QPainter* painter, const QStyleOptionViewItem& option,                     \
                    const QModelIndex& index) const                                            \
  {                                                                                            \
    if (QStyledItemDelegate* delegate = delegateForIndex(index))                               \
      delegate->paint(painter, option, index);                                                 \
    else                                                                                       \
      KxQArgBaseDelegate::paint(painter, option, index);                                       \
  }                                                                                            \
  QSize Class::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const    \
  {                                                                                            \
    if (QStyledItemDelegate* delegate = delegateForIndex(index))                               \
      return delegate->sizeHint(option, index);                                                \
    return KxQArgBaseDelegate::sizeHint(option, index);                                        \
  }                                                                                            \
  void Class::setEditorData(QWidget* editor, const QModelIndex& index) const                   \
  {                                                                                            \
    if (QStyledItemDelegate* delegate = delegateForIndex(index))                               \
      delegate->setEditorData(editor, index);                                                  \
    else                                                                                       \
      QStyledItemDelegate::setEditorData(editor, index);                                       \
  }                                                                                            \
  void Class::setModelData(QWidget* editor, QAbstractItemModel* model,                         \
                           const QModelIndex& index) const                                     \
  {                                                                                            \
    if (QStyledItemDelegate* delegate = delegateForIndex(index))                               \
      delegate->setModelData(editor, model, index);                                            \
    else                                                                                       \
      QStyledItemDelegate::setModelData(editor, model, index);                                 \
  }                                                                                            \
  void Class::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,        \
                                   const QModelIndex& index) const                             \
  {                                                                                            \
    if (QStyledItemDelegate* delegate = delegateForIndex(index))                               \
      delegate->updateEditorGeometry(editor, option, index);                                   \
    else                                                                                       \
      QStyledItemDelegate::updateEditorGeometry(editor, option, index);                        \
  }

FORWARDING_PROXY(KxQArgGeneralProxyDelegate)
FORWARDING_PROXY(KxQArgValueProxyDelegate)

KxQArgGeneralProxyDelegate::KxQArgGeneralProxyDelegate(QObject* parent)
  : KxQArgBaseDelegate(parent)
{
}

QStyledItemDelegate* KxQArgGeneralProxyDelegate::delegateForIndex(const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.model() != NULL, UNIT))
    return nullptr;
  QObject* owner = parentWidgetOf(const_cast<KxQArgGeneralProxyDelegate*>(this));
  return cached(&myDelegates, kindOf(index), [owner](int kind) -> QStyledItemDelegate* {
    if (kind == KxQArgModel::EDITOR_SEPARATOR)
      return new KxQArgSeparatorDelegate(owner);
    return nullptr;
  });
}

QWidget* KxQArgGeneralProxyDelegate::createEditor(QWidget* parent,
                                                  const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const
{
  if (QStyledItemDelegate* delegate = delegateForIndex(index))
    return delegate->createEditor(parent, option, index);
  return QStyledItemDelegate::createEditor(parent, option, index);
}

KxQArgValueProxyDelegate::KxQArgValueProxyDelegate(QObject* parent) : KxQArgBaseDelegate(parent) {}

QStyledItemDelegate* KxQArgValueProxyDelegate::delegateForIndex(const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.model() != NULL, UNIT))
    return nullptr;
  QObject* owner = parentWidgetOf(const_cast<KxQArgValueProxyDelegate*>(this));
  return cached(&myDelegates, kindOf(index), [owner](int kind) -> QStyledItemDelegate* {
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
    case KxQArgModel::EDITOR_TIME:
      return new KxQArgTimeDelegate(owner);
    case KxQArgModel::EDITOR_NULL:
      return new KxQArgNullDelegate(owner);
    case KxQArgModel::EDITOR_SEPARATOR:
      return new KxQArgSeparatorDelegate(owner);
    default:
      // Robot file names (12) wait for the robot file box.
      if (kind != -1)
        KXQ_ASSERT(false, UNIT);
      return nullptr;
    }
  });
}

QWidget* KxQArgValueProxyDelegate::createEditor(QWidget* parent,
                                                const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
  QStyledItemDelegate* delegate = delegateForIndex(index);
  QWidget* editor = delegate != nullptr ? delegate->createEditor(parent, option, index)
                                        : QStyledItemDelegate::createEditor(parent, option, index);
  if (editor == nullptr)
    return nullptr;
  if (QLineEdit* lineEdit = qobject_cast<QLineEdit*>(editor))
  {
    lineEdit->deselect();
    lineEdit->end(false);
  }
  if (KxQArgTreeView* view = argTreeView(parent))
    editor->installEventFilter(view->editorEventFilter());
  return editor;
}

// --- description (column 8) -------------------------------------------------

KxQArgDescProxyDelegate::KxQArgDescProxyDelegate(QObject* parent)
  : QStyledItemDelegate(parent), myWrapWidth(-1)
{
}

KxQArgDescProxyDelegate::~KxQArgDescProxyDelegate()
{
  qDeleteAll(myDelegates);
}

QStyledItemDelegate* KxQArgDescProxyDelegate::delegateForIndex(const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.model() != NULL, UNIT))
    return nullptr;
  return cached(&myDelegates, kindOf(index), [](int kind) -> QStyledItemDelegate* {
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

void KxQArgDescProxyDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
  if (QStyledItemDelegate* delegate = delegateForIndex(index))
    delegate->paint(painter, option, index);
  else
    QStyledItemDelegate::paint(painter, option, index);
}

QSize KxQArgDescProxyDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
  QStyledItemDelegate* delegate = delegateForIndex(index);
  if (delegate == nullptr)
    return QStyledItemDelegate::sizeHint(option, index);
  if (KxQArgWordWrapDelegate* wrap = qobject_cast<KxQArgWordWrapDelegate*>(delegate))
    wrap->setWrapWidth(myWrapWidth);
  return delegate->sizeHint(option, index);
}

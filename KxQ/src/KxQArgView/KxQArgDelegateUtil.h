#ifndef KXQARGDELEGATEUTIL_H
#define KXQARGDELEGATEUTIL_H

// What the parameter delegates share: reading hints, bounds and editor
// kinds from a row, the per-kind delegate cache of the proxies and the
// forwarding of the editing proxies. Private to src/KxQArgView.

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QMap>
#include <QModelIndex>
#include <QStringList>
#include <QStyledItemDelegate>

namespace KxQArgDelegateUtil
{
inline QString hintOf(const QModelIndex &index)
{
  return index.data(KxQArgModel::VALUE_DISPLAY_HINT_ROLE).toString();
}

/// The hint with every keyword removed and one leading ":" dropped.
inline QString hintRest(const QModelIndex &index, const QString &keyword)
{
  QString hint = hintOf(index);
  hint.remove(keyword);
  if (hint.startsWith(QLatin1Char(':')))
    hint.remove(0, 1);
  return hint;
}

/// Splits the text after "keyword:" at "|": the ";;" list of part 1 and the
/// requirement of part 2. False when nothing follows the keyword.
inline bool splitListHint(const QString &hint, int keywordLength, QStringList *list,
                          bool *isOptional)
{
  *isOptional = true;
  if (hint.length() <= keywordLength + 1)
    return false;
  const QStringList parts = hint.mid(keywordLength + 1).split(QLatin1Char('|'));
  *list = parts.value(0).split(QStringLiteral(";;"));
  *isOptional = parts.value(1, QStringLiteral("Optional")) != QLatin1String("Required");
  return true;
}

/// A "MapItem" or "ChildObject" hint parsed into the map's terms.
struct TypeHint
{
  QString type;
  int mode = 0;
  bool isOptional = true;
  int heading = 1;
};

/// The parsed type of a hint that must begin with keyword; false (after the
/// assertions) when it does not or cannot be parsed.
inline bool typeSpecOf(const QModelIndex &index, const QString &keyword, const char *assertion,
                       const char *unit, TypeHint *typeHint)
{
  if (!KXQ_ASSERT(index.isValid() == true, unit))
    return false;
  const QString hint = hintOf(index);
  if (!KXQ_ASSERT_TEXT(hint.startsWith(keyword), assertion, unit))
    return false;
  const bool isSuccess = KxQMapPrototypeMgr::parseTypeSpec(
      hint, &typeHint->type, &typeHint->mode, &typeHint->isOptional, &typeHint->heading);
  return KXQ_ASSERT(isSuccess == true, unit);
}

/// The map data of the model's robot (role 267), or null.
inline KxQMapData *mapDataOf(const QModelIndex &index)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(index.data(KxQArgModel::ROBOT_ID_ROLE).toInt());
  return toolkit != nullptr ? toolkit->getMapData() : nullptr;
}

inline bool hasModel(const QModelIndex &index, const char *unit)
{
  return KXQ_ASSERT_TEXT(index.isValid() && (index.model() != nullptr),
                         "index.isValid() && (index.model() != NULL)", unit);
}

/// The edit value of another column of the row (the bounds: 6 and 7).
inline QVariant boundOf(const QModelIndex &index, int column)
{
  return index.sibling(index.row(), column).data(Qt::EditRole);
}

/// The row's editor kind; -1 for rows whose type has none, which are
/// painted and edited by the proxies' own defaults.
inline int kindOf(const QModelIndex &index)
{
  const QVariant kind = index.data(KxQArgModel::EDITOR_KIND_ROLE);
  return kind.isValid() ? kind.toInt() : -1;
}

/// The cached delegate of a kind, made by make on a miss (null: none).
template <class Make>
QStyledItemDelegate *cached(QMap<int, QStyledItemDelegate *> *cache, int kind, Make make)
{
  auto it = cache->constFind(kind);
  if (it != cache->constEnd())
    return it.value();
  QStyledItemDelegate *delegate = make(kind);
  if (delegate != nullptr)
    cache->insert(kind, delegate);
  return delegate;
}
} // namespace KxQArgDelegateUtil

// The editing operations of a column proxy: to the delegate of the row's
// kind, else to the defaults.
#define FORWARDING_PROXY(Class)                                                                    \
  const KxQArgBaseDelegate *Class::textDelegate(const QModelIndex &index) const                    \
  {                                                                                                \
    const auto *delegate = qobject_cast<const KxQArgBaseDelegate *>(delegateForIndex(index));      \
    return delegate != nullptr ? delegate : this;                                                  \
  }                                                                                                \
  void Class::paint(QPainter *painter, const QStyleOptionViewItem &option,                         \
                    const QModelIndex &index) const                                                \
  {                                                                                                \
    if (QStyledItemDelegate *delegate = delegateForIndex(index))                                   \
      delegate->paint(painter, option, index);                                                     \
    else                                                                                           \
      KxQArgBaseDelegate::paint(painter, option, index);                                           \
  }                                                                                                \
  QSize Class::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const        \
  {                                                                                                \
    if (QStyledItemDelegate *delegate = delegateForIndex(index))                                   \
      return delegate->sizeHint(option, index);                                                    \
    return KxQArgBaseDelegate::sizeHint(option, index);                                            \
  }                                                                                                \
  void Class::setEditorData(QWidget *editor, const QModelIndex &index) const                       \
  {                                                                                                \
    if (QStyledItemDelegate *delegate = delegateForIndex(index))                                   \
      delegate->setEditorData(editor, index);                                                      \
    else                                                                                           \
      QStyledItemDelegate::setEditorData(editor, index);                                           \
  }                                                                                                \
  void Class::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index)   \
      const                                                                                        \
  {                                                                                                \
    if (QStyledItemDelegate *delegate = delegateForIndex(index))                                   \
      delegate->setModelData(editor, model, index);                                                \
    else                                                                                           \
      QStyledItemDelegate::setModelData(editor, model, index);                                     \
  }                                                                                                \
  void Class::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,            \
                                   const QModelIndex &index) const                                 \
  {                                                                                                \
    if (QStyledItemDelegate *delegate = delegateForIndex(index))                                   \
      delegate->updateEditorGeometry(editor, option, index);                                       \
    else                                                                                           \
      QStyledItemDelegate::updateEditorGeometry(editor, option, index);                            \
  }

#endif // KXQARGDELEGATEUTIL_H

#include "FWECommand/FWEUndoProxyModel.h"

#include "FWECommand/FWECmdItemArgModel.h"
#include "FWECommand/FWEUndoStack.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgModelAbstractVisitor.h"
#include "KxQCore/KxQGlobal.h"

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWEUndoProxyModel";
const int ARG_TYPE_TEXT = 3;
const int ARG_TYPE_BOOL = 4;
} // namespace

FWEUndoProxyModel::FWEUndoProxyModel(QObject *undoStack, QObject *parent)
    : KxQAbstractIdentityProxyModel(parent), myUndoStackPtr(qobject_cast<FWEUndoStack *>(undoStack))
{
}

FWEUndoProxyModel::~FWEUndoProxyModel() = default;

KxQAbstractIdentityProxyModel *FWEUndoProxyModel::clone()
{
  return new FWEUndoProxyModel(myUndoStackPtr.data(), nullptr);
}

QVariant FWEUndoProxyModel::data(const QModelIndex &index, int role) const
{
  if (role == HIGHLIGHT_ALL_ROLE)
    return myHighlightText;
  if (role != HIGHLIGHT_ROLE)
    return KxQAbstractIdentityProxyModel::data(index, role);
  if (!index.isValid() || !index.parent().isValid())
    return QVariant();
  const QModelIndex nameIndex = this->index(index.row(), 0, index.parent());
  if (!KXQ_ASSERT(nameIndex.isValid(), UNIT))
    return QVariant();
  if (nameIndex.data(Qt::DisplayRole).toString().compare(myHighlightRowName, Qt::CaseInsensitive) ==
          0 &&
      nameIndex.parent()
              .data(Qt::DisplayRole)
              .toString()
              .compare(myHighlightParentName, Qt::CaseInsensitive) == 0)
    return myHighlightText;
  return QVariant();
}

bool FWEUndoProxyModel::isEqualValue(const QModelIndex &index, const QVariant &value) const
{
  const QModelIndex sourceIndex = mapToSource(index);
  if (!KXQ_ASSERT(sourceIndex.isValid(), UNIT))
    return true;
  const QAbstractItemModel *source = sourceModel();
  const QVariant current = source->data(sourceIndex, Qt::DisplayRole);
  const int type = source->index(sourceIndex.row(), KxQArgModel::TYPE_COLUMN, sourceIndex.parent())
                       .data(Qt::DisplayRole)
                       .toInt();
  if (type == ARG_TYPE_TEXT || type == ARG_TYPE_BOOL)
    return current.toString().compare(value.toString(), Qt::CaseInsensitive) == 0;
  return current == value;
}

bool FWEUndoProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
  if (!KXQ_ASSERT_TEXT(sourceModel() != nullptr, "sourceModel() != NULL", UNIT))
    return false;
  if (role == HIGHLIGHT_ROLE)
  {
    if (index.isValid() && index.parent().isValid())
    {
      const QModelIndex nameIndex = this->index(index.row(), 0, index.parent());
      myHighlightRowName = nameIndex.data(Qt::DisplayRole).toString();
      myHighlightParentName = nameIndex.parent().data(Qt::DisplayRole).toString();
    }
    else
    {
      myHighlightRowName.clear();
      myHighlightParentName.clear();
    }
    myHighlightText = value.toString();
    emit dataChanged(index, index);
    return true;
  }
  if (role == DRAG_TARGET_ROLE)
    return sourceModel()->setData(mapToSource(index), value, role);
  if (isEqualValue(index, value))
    return true;
  if (myUndoStackPtr)
  {
    myUndoStackPtr->push(new FWECmdItemArgModel(this, index, value, role));
    return true;
  }
  KXQ_ASSERT_TEXT(false, "myUndoStackPtr", UNIT);
  return sourceModel()->setData(mapToSource(index), value, role);
}

void FWEUndoProxyModel::setSourceModel(QAbstractItemModel *newSourceModel)
{
  KxQAbstractIdentityProxyModel::setSourceModel(newSourceModel);
  if (KxQArgModel *model = argModel())
    connect(model, SIGNAL(mapItemRenamed(QModelIndex)), this, SLOT(onMapItemRenamed(QModelIndex)),
            Qt::UniqueConnection);
}

void FWEUndoProxyModel::onMapItemRenamed(QModelIndex index)
{
  Q_UNUSED(index);
}

KxQArgModel *FWEUndoProxyModel::argModel()
{
  QAbstractItemModel *model = sourceModel();
  while (auto *proxy = qobject_cast<QAbstractProxyModel *>(model))
    model = proxy->sourceModel();
  return qobject_cast<KxQArgModel *>(model);
}

void FWEUndoProxyModel::refresh()
{
  const int rows = rowCount();
  if (sourceModel() == nullptr || rows == 0)
    return;
  emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
}

bool FWEUndoProxyModel::visitRows(KxQArgModelAbstractVisitor *visitor, const QModelIndex &parent)
{
  for (int row = 0; row < rowCount(parent); ++row)
  {
    const QModelIndex cell = index(row, 0, parent);
    if (!cell.isValid() || !visitor->isVisitable(cell))
      continue;
    if (!visitor->visitArgData(cell) || (hasChildren(cell) && !visitRows(visitor, cell)))
    {
      visitor->afterVisit(cell);
      return false;
    }
    visitor->afterVisit(cell);
  }
  return true;
}

bool FWEUndoProxyModel::visit(KxQArgModelAbstractVisitor *visitor, const QModelIndex &parent)
{
  if (!KXQ_ASSERT_TEXT(visitor != nullptr, "visitor != nullptr", UNIT))
    return false;
  const bool result = visitRows(visitor, parent);
  if (visitor->isModelChanged())
    refresh();
  return result;
}

#include "KxQArgModel/KxQArgRobotPlusCentralProxyModel.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgModelAbstractVisitor.h"
#include "KxQCore/KxQGlobal.h"

#include "config/KxConfigArg.h"

#include <QColor>
#include <QSize>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQArgModel/KxQArgRobotPlusCentralProxyModel";

KxConfigArg *argOf(const QModelIndex &index)
{
  return static_cast<KxConfigArg *>(index.internalPointer());
}
} // namespace

KxQArgRobotPlusCentralProxyModel::KxQArgRobotPlusCentralProxyModel(KxQArgModelInterface *first,
                                                                   KxQArgModelInterface *second,
                                                                   QObject *parent)
    : QAbstractItemModel(parent)
{
  addArgModel(first);
  addArgModel(second);
}

KxQArgRobotPlusCentralProxyModel::~KxQArgRobotPlusCentralProxyModel() = default;

QModelIndex KxQArgRobotPlusCentralProxyModel::topLevelOf(const QModelIndex &index)
{
  QModelIndex top = index;
  while (top.isValid() && top.parent().isValid())
    top = top.parent();
  return top;
}

// ---------------------------------------------------------------------------
// Merged models

void KxQArgRobotPlusCentralProxyModel::addArgModel(KxQArgModelInterface *argModel)
{
  if (!KXQ_ASSERT_TEXT(argModel != nullptr, "argModel != NULL", UNIT))
    return;
  QAbstractItemModel *itemModel = argModel->model();
  if (entryOf(itemModel) != nullptr)
  {
    qDebug() << "KxQArgRobotPlusCentralProxyModel::addArgModel()"
             << "error adding duplicate model";
    return;
  }
  const auto unique = Qt::UniqueConnection;
  connect(itemModel, SIGNAL(dataChanged(const QModelIndex &, const QModelIndex &)), this,
          SLOT(onDataChanged(const QModelIndex &, const QModelIndex &)), unique);
  connect(itemModel, SIGNAL(headerDataChanged(Qt::Orientation, int, int)), this,
          SLOT(onHeaderDataChanged(Qt::Orientation, int, int)), unique);
  connect(itemModel, SIGNAL(layoutAboutToBeChanged()), this, SLOT(onLayoutAboutToBeChanged()),
          unique);
  connect(itemModel, SIGNAL(layoutChanged()), this, SLOT(onLayoutChanged()), unique);
  connect(itemModel, SIGNAL(modelAboutToBeReset()), this, SLOT(onModelAboutToBeReset()), unique);
  connect(itemModel, SIGNAL(modelReset()), this, SLOT(onModelReset()), unique);
  connect(itemModel, SIGNAL(rowsAboutToBeInserted(const QModelIndex &, int, int)), this,
          SLOT(onRowsAboutToBeInserted(const QModelIndex &, int, int)), unique);
  connect(itemModel,
          SIGNAL(rowsAboutToBeMoved(const QModelIndex &, int, int, const QModelIndex &, int)), this,
          SLOT(onRowsAboutToBeMoved(const QModelIndex &, int, int, const QModelIndex &, int)),
          unique);
  connect(itemModel, SIGNAL(rowsAboutToBeRemoved(const QModelIndex &, int, int)), this,
          SLOT(onRowsAboutToBeRemoved(const QModelIndex &, int, int)), unique);
  connect(itemModel, SIGNAL(rowsInserted(const QModelIndex &, int, int)), this,
          SLOT(onRowsInserted(const QModelIndex &, int, int)), unique);
  connect(itemModel, SIGNAL(rowsMoved(const QModelIndex &, int, int, const QModelIndex &, int)),
          this, SLOT(onRowsMoved(const QModelIndex &, int, int, const QModelIndex &, int)), unique);
  connect(itemModel, SIGNAL(rowsRemoved(const QModelIndex &, int, int)), this,
          SLOT(onRowsRemoved(const QModelIndex &, int, int)), unique);
  connect(itemModel, SIGNAL(destroyed(QObject *)), this, SLOT(onSubModelDestroyed()), unique);
  // The rows of the new model appear: views must take the new layout.
  beginResetModel();
  Entry entry;
  entry.model = itemModel;
  entry.argModel = argModel;
  myEntries.append(entry);
  endResetModel();
}

void KxQArgRobotPlusCentralProxyModel::removeArgModel(KxQArgModelInterface *argModel)
{
  QAbstractItemModel *itemModel = argModel != nullptr ? argModel->model() : nullptr;
  for (int i = 0; i < myEntries.size(); ++i)
  {
    const Entry &entry = myEntries.at(i);
    const bool isMatch =
        argModel == nullptr ? !entry.isAlive() : entry.isAlive() && entry.model == itemModel;
    if (!isMatch)
      continue;
    if (!entry.model.isNull())
      disconnect(entry.model.data(), nullptr, this, nullptr);
    // A dead entry has no rows left; a live one takes its rows along.
    const bool isReset = entry.isAlive();
    if (isReset)
      beginResetModel();
    myEntries.removeAt(i);
    if (isReset)
      endResetModel();
    return;
  }
  if (argModel != nullptr)
    qDebug() << "KxQArgRobotPlusCentralProxyModel::removeArgModel()"
             << "error finding model";
}

void KxQArgRobotPlusCentralProxyModel::onSubModelDestroyed()
{
  // The model's rows are gone (or about to be): the layout without them is
  // a new one.
  const QObject *gone = sender();
  beginResetModel();
  for (Entry &entry : myEntries)
    if (entry.model.isNull() || entry.model.data() == gone)
      entry.isGone = true;
  endResetModel();
}

const KxQArgRobotPlusCentralProxyModel::Entry *
KxQArgRobotPlusCentralProxyModel::entryOf(const QAbstractItemModel *model) const
{
  for (const Entry &entry : myEntries)
    if (entry.isAlive() && entry.model.data() == model)
      return &entry;
  return nullptr;
}

const KxQArgRobotPlusCentralProxyModel::Entry *
KxQArgRobotPlusCentralProxyModel::entryForRow(int row) const
{
  if (row < 0)
    return nullptr;
  int total = 0;
  for (const Entry &entry : myEntries)
  {
    if (!entry.isAlive())
      continue;
    total += entry.model->rowCount();
    if (row < total)
      return &entry;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Row arithmetic

QAbstractItemModel *KxQArgRobotPlusCentralProxyModel::subModelForRow(int row) const
{
  const Entry *entry = entryForRow(row);
  return entry != nullptr ? entry->model.data() : nullptr;
}

KxQArgModelInterface *KxQArgRobotPlusCentralProxyModel::subArgModelForRow(int row) const
{
  const Entry *entry = entryForRow(row);
  return entry != nullptr ? entry->argModel : nullptr;
}

QAbstractItemModel *
KxQArgRobotPlusCentralProxyModel::subModelForIndex(const QModelIndex &index) const
{
  return index.isValid() ? subModelForRow(topLevelOf(index).row()) : nullptr;
}

KxQArgModelInterface *
KxQArgRobotPlusCentralProxyModel::subArgModelForIndex(const QModelIndex &index) const
{
  return index.isValid() ? subArgModelForRow(topLevelOf(index).row()) : nullptr;
}

int KxQArgRobotPlusCentralProxyModel::sourceRow(int row) const
{
  if (row < 0)
    return -1;
  int before = 0;
  for (const Entry &entry : myEntries)
  {
    if (!entry.isAlive())
      continue;
    const int rows = entry.model->rowCount();
    if (row < before + rows)
      return row - before;
    before += rows;
  }
  return -1;
}

int KxQArgRobotPlusCentralProxyModel::proxyRow(int row, const QAbstractItemModel *subModel) const
{
  if (!KXQ_ASSERT_TEXT(subModel != nullptr, "subModel != NULL", UNIT))
    return -1;
  if (row < 0)
    return -1;
  int before = 0;
  for (const Entry &entry : myEntries)
  {
    if (!entry.isAlive())
      continue;
    if (entry.model.data() == subModel)
      return row + before;
    before += entry.model->rowCount();
  }
  return -1;
}

QModelIndex KxQArgRobotPlusCentralProxyModel::mapToSource(const QModelIndex &index) const
{
  if (!index.isValid())
    return QModelIndex();
  const QModelIndex top = topLevelOf(index);
  QAbstractItemModel *subModel = subModelForRow(top.row());
  if (subModel == nullptr)
    return QModelIndex();
  if (!index.parent().isValid())
    return subModel->index(sourceRow(index.row()), index.column());
  const QModelIndex sourceParent = mapToSource(index.parent());
  if (!sourceParent.isValid())
    return QModelIndex();
  return subModel->index(index.row(), index.column(), sourceParent);
}

QModelIndex KxQArgRobotPlusCentralProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
  if (!sourceIndex.isValid())
    return QModelIndex();
  const QAbstractItemModel *subModel = sourceIndex.model();
  if (!KXQ_ASSERT_TEXT(subModel != nullptr, "subModel != NULL", UNIT))
    return QModelIndex();
  if (!sourceIndex.parent().isValid())
  {
    const int row = proxyRow(sourceIndex.row(), subModel);
    if (row < 0)
      return QModelIndex();
    return createIndex(row, sourceIndex.column(), sourceIndex.internalPointer());
  }
  return createIndex(sourceIndex.row(), sourceIndex.column(), sourceIndex.internalPointer());
}

// ---------------------------------------------------------------------------
// Item model

QModelIndex KxQArgRobotPlusCentralProxyModel::index(int row, int column,
                                                    const QModelIndex &parent) const
{
  if (row < 0 || column < 0 || column >= KxQArgModel::COLUMN_COUNT)
    return QModelIndex();
  if (parent.isValid())
  {
    KxConfigArg *parentArg = argOf(parent);
    if (parent.column() != 0 || parentArg == nullptr || row >= int(parentArg->getArgCount()))
      return QModelIndex();
    return createIndex(row, column, parentArg->getArg(size_t(row)));
  }
  QAbstractItemModel *subModel = subModelForRow(row);
  if (!KXQ_ASSERT_TEXT(subModel != nullptr, "subModel != NULL", UNIT))
    return QModelIndex();
  const QModelIndex sourceIndex = subModel->index(sourceRow(row), column);
  if (!sourceIndex.isValid())
    return QModelIndex();
  return createIndex(row, column, sourceIndex.internalPointer());
}

QModelIndex KxQArgRobotPlusCentralProxyModel::parent(const QModelIndex &child) const
{
  if (!child.isValid())
    return QModelIndex();
  if (!KXQ_ASSERT_TEXT(child.model() == this, "child.model() == this", UNIT))
    return QModelIndex();
  const KxConfigArg *thisChild = argOf(child);
  if (!KXQ_ASSERT_TEXT(thisChild != nullptr, "thisChild != NULL", UNIT))
    return QModelIndex();
  KxConfigArg *parentArg = const_cast<KxConfigArg *>(thisChild->getParent());
  if (parentArg == nullptr)
    return QModelIndex();
  int row = -1;
  if (const KxConfigArg *grandParent = parentArg->getParent())
    row = grandParent->findIndex(parentArg->getName());
  else
  {
    const QString name = QString::fromUtf8(parentArg->getName());
    for (const Entry &entry : myEntries)
    {
      if (!entry.isAlive())
        continue;
      const QModelIndex found = entry.argModel->findIndex(name, QModelIndex());
      if (found.isValid() && found.internalPointer() == parentArg)
      {
        row = mapFromSource(found).row();
        break;
      }
    }
  }
  if (row < 0)
    return QModelIndex();
  return createIndex(row, 0, parentArg);
}

int KxQArgRobotPlusCentralProxyModel::rowCount(const QModelIndex &parent) const
{
  if (parent.isValid())
  {
    // Only the first column holds the children, as in the merged models.
    const KxConfigArg *arg = argOf(parent);
    return arg != nullptr && parent.column() == 0 ? int(arg->getArgCount()) : 0;
  }
  int rows = 0;
  for (const Entry &entry : myEntries)
    if (entry.isAlive())
      rows += entry.model->rowCount();
  return rows;
}

int KxQArgRobotPlusCentralProxyModel::columnCount(const QModelIndex &) const
{
  return KxQArgModel::COLUMN_COUNT;
}

QVariant KxQArgRobotPlusCentralProxyModel::data(const QModelIndex &index, int role) const
{
  const QModelIndex sourceIndex = mapToSource(index);
  if (index.isValid() && !sourceIndex.isValid())
    return QVariant();
  const QAbstractItemModel *subModel = sourceIndex.model();
  if (!index.isValid())
  {
    const Entry *first = nullptr;
    for (const Entry &entry : myEntries)
      if (entry.isAlive() && first == nullptr)
        first = &entry;
    return first != nullptr ? first->model->data(QModelIndex(), role) : QVariant();
  }
  const QVariant value = subModel->data(sourceIndex, role);
  if (role == Qt::SizeHintRole && value.toSize().isValid())
  {
    const QSize size = value.toSize();
    return QSize(size.width(), size.height() - 8);
  }
  if (role == Qt::ForegroundRole && myEntries.size() > 1 &&
      subModel == myEntries.first().model.data())
    return QColor(Qt::blue);
  return value;
}

bool KxQArgRobotPlusCentralProxyModel::setData(const QModelIndex &index, const QVariant &value,
                                               int role)
{
  const QModelIndex sourceIndex = mapToSource(index);
  if (!sourceIndex.isValid())
    return false;
  return const_cast<QAbstractItemModel *>(sourceIndex.model())->setData(sourceIndex, value, role);
}

Qt::ItemFlags KxQArgRobotPlusCentralProxyModel::flags(const QModelIndex &index) const
{
  const QModelIndex sourceIndex = mapToSource(index);
  return sourceIndex.isValid() ? sourceIndex.model()->flags(sourceIndex) : Qt::NoItemFlags;
}

QVariant KxQArgRobotPlusCentralProxyModel::headerData(int section, Qt::Orientation orientation,
                                                      int role) const
{
  for (const Entry &entry : myEntries)
    if (entry.isAlive())
      return entry.model->headerData(section, orientation, role);
  return QAbstractItemModel::headerData(section, orientation, role);
}

bool KxQArgRobotPlusCentralProxyModel::visit(QAbstractItemModel *model,
                                             KxQArgModelAbstractVisitor *visitor,
                                             const QModelIndex &parent)
{
  if (!KXQ_ASSERT_TEXT((model != nullptr) && (visitor != nullptr),
                       "(model != NULL) && (visitorFunc != NULL)", UNIT))
    return false;
  for (int i = 0; i < model->rowCount(parent); ++i)
  {
    const QModelIndex child = model->index(i, 0, parent);
    if (!visitor->visitArgData(child))
      return false;
    if (model->hasChildren(child) && !visit(model, visitor, child))
      return false;
  }
  return true;
}

void KxQArgRobotPlusCentralProxyModel::emitAllDataChanged()
{
  const int rows = rowCount();
  if (rows > 0)
    emit dataChanged(index(0, 0), index(rows - 1, KxQArgModel::COLUMN_COUNT - 1));
}

// ---------------------------------------------------------------------------
// KxQArgModelInterface

QAbstractItemModel *KxQArgRobotPlusCentralProxyModel::model()
{
  return this;
}

const QAbstractItemModel *KxQArgRobotPlusCentralProxyModel::model() const
{
  return this;
}

QModelIndex KxQArgRobotPlusCentralProxyModel::findIndexByPath(const QString &name,
                                                              const QString &path) const
{
  for (const Entry &entry : myEntries)
  {
    if (!entry.isAlive())
      continue;
    const QModelIndex found = entry.argModel->findIndexByPath(name, path);
    if (found.isValid())
      return mapFromSource(found);
  }
  return QModelIndex();
}

QModelIndex KxQArgRobotPlusCentralProxyModel::findIndex(const QString &name,
                                                        const QModelIndex &parent) const
{
  if (parent.isValid())
  {
    KxQArgModelInterface *subArgModel = subArgModelForIndex(parent);
    if (subArgModel == nullptr)
      return QModelIndex();
    const QModelIndex found = subArgModel->findIndex(name, mapToSource(parent));
    return found.isValid() ? mapFromSource(found) : QModelIndex();
  }
  for (const Entry &entry : myEntries)
  {
    if (!entry.isAlive())
      continue;
    const QModelIndex found = entry.argModel->findIndex(name, QModelIndex());
    if (found.isValid())
      return mapFromSource(found);
  }
  return QModelIndex();
}

void KxQArgRobotPlusCentralProxyModel::updateRefObjects(bool *isOk)
{
  for (const Entry &entry : myEntries)
    if (entry.isAlive())
      entry.argModel->updateRefObjects(isOk);
}

bool KxQArgRobotPlusCentralProxyModel::visit(KxQArgModelAbstractVisitor *visitor,
                                             const QModelIndex &parent)
{
  const bool result = visit(this, visitor, parent);
  if (visitor != nullptr && visitor->isModelChanged())
    emitAllDataChanged();
  return result;
}

void KxQArgRobotPlusCentralProxyModel::forListener(
    QObject *listener, const QModelIndex &index,
    void (KxQArgModelInterface::*operation)(QObject *, const QModelIndex &), const char *caller)
{
  if (!index.isValid())
  {
    for (const Entry &entry : myEntries)
      if (entry.isAlive())
        (entry.argModel->*operation)(listener, QModelIndex());
    return;
  }
  KxQArgModelInterface *subArgModel = subArgModelForIndex(index);
  if (subArgModel == nullptr)
  {
    qDebug() << caller << "did not find subModel";
    return;
  }
  (subArgModel->*operation)(listener, mapToSource(index));
}

void KxQArgRobotPlusCentralProxyModel::addListener(QObject *listener, const QModelIndex &index)
{
  forListener(listener, index, &KxQArgModelInterface::addListener,
              "KxQArgRobotPlusCentralProxyModel::addListener()");
}

void KxQArgRobotPlusCentralProxyModel::removeListener(QObject *listener, const QModelIndex &index)
{
  forListener(listener, index, &KxQArgModelInterface::removeListener,
              "KxQArgRobotPlusCentralProxyModel::removeListener()");
}

// ---------------------------------------------------------------------------
// The merged models' signals

void KxQArgRobotPlusCentralProxyModel::onDataChanged(const QModelIndex &topLeft,
                                                     const QModelIndex &bottomRight)
{
  const QModelIndex first = mapFromSource(topLeft);
  const QModelIndex last = mapFromSource(bottomRight);
  if (first.isValid() && last.isValid())
    emit dataChanged(first, last);
}

void KxQArgRobotPlusCentralProxyModel::onHeaderDataChanged(Qt::Orientation orientation, int first,
                                                           int last)
{
  emit headerDataChanged(orientation, first, last);
}

void KxQArgRobotPlusCentralProxyModel::onLayoutAboutToBeChanged()
{
  emit layoutAboutToBeChanged();
}

void KxQArgRobotPlusCentralProxyModel::onLayoutChanged()
{
  emit layoutChanged();
}

void KxQArgRobotPlusCentralProxyModel::onModelAboutToBeReset()
{
  beginResetModel();
}

void KxQArgRobotPlusCentralProxyModel::onModelReset()
{
  endResetModel();
}

void KxQArgRobotPlusCentralProxyModel::onRowsAboutToBeInserted(const QModelIndex &parent, int start,
                                                               int end)
{
  if (parent.isValid())
  {
    beginInsertRows(mapFromSource(parent), start, end);
    return;
  }
  if (const QAbstractItemModel *subModel = qobject_cast<QAbstractItemModel *>(sender()))
    beginInsertRows(QModelIndex(), proxyRow(start, subModel), proxyRow(end, subModel));
}

void KxQArgRobotPlusCentralProxyModel::onRowsAboutToBeMoved(const QModelIndex &sourceParent,
                                                            int sourceStart, int sourceEnd,
                                                            const QModelIndex &destinationParent,
                                                            int destinationRow)
{
  if (sourceParent.isValid())
  {
    beginMoveRows(mapFromSource(sourceParent), sourceStart, sourceEnd,
                  mapFromSource(destinationParent), destinationRow);
    return;
  }
  if (const QAbstractItemModel *subModel = qobject_cast<QAbstractItemModel *>(sender()))
    beginMoveRows(QModelIndex(), proxyRow(sourceStart, subModel), proxyRow(sourceEnd, subModel),
                  mapFromSource(destinationParent), proxyRow(destinationRow, subModel));
}

void KxQArgRobotPlusCentralProxyModel::onRowsAboutToBeRemoved(const QModelIndex &parent, int start,
                                                              int end)
{
  if (parent.isValid())
  {
    beginRemoveRows(mapFromSource(parent), start, end);
    return;
  }
  if (const QAbstractItemModel *subModel = qobject_cast<QAbstractItemModel *>(sender()))
    beginRemoveRows(QModelIndex(), proxyRow(start, subModel), proxyRow(end, subModel));
}

void KxQArgRobotPlusCentralProxyModel::onRowsInserted(const QModelIndex &parent, int, int)
{
  if (parent.isValid() || qobject_cast<QAbstractItemModel *>(sender()) != nullptr)
    endInsertRows();
}

void KxQArgRobotPlusCentralProxyModel::onRowsMoved(const QModelIndex &sourceParent, int, int,
                                                   const QModelIndex &, int)
{
  if (sourceParent.isValid() || qobject_cast<QAbstractItemModel *>(sender()) != nullptr)
    endMoveRows();
}

void KxQArgRobotPlusCentralProxyModel::onRowsRemoved(const QModelIndex &parent, int, int)
{
  if (parent.isValid() || qobject_cast<QAbstractItemModel *>(sender()) != nullptr)
    endRemoveRows();
}

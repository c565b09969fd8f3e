#include "KxQRobot/KxQRobotTaskData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "KxQTaskModel/KxQTaskModelAbstractVisitor.h"

namespace
{
const char *UNIT = "KxQRobot/KxQRobotTaskData";
const char *const MODEL_CHECK = "myTaskModel != NULL";
} // namespace

std::atomic<int> KxQRobotTaskData::ourObjectCount(0);

KxQRobotTaskData::KxQRobotTaskData(int robotId, QObject *producer)
    : KxQDataSubject(nullptr, nullptr, nullptr, false), myRobotId(robotId), myTaskModel(nullptr)
{
  ++ourObjectCount;
  myTaskModel = new KxQTaskModel(robotId, 0, 0, this);
  setObjectName(QStringLiteral("Robot Task List Model"));
  setProducer(producer);
  myTaskModel->setData(QModelIndex(), false, KxQTaskModelInterface::IS_MODEL_EDITABLE_ROLE);
  connectTaskModel();
}

KxQRobotTaskData::~KxQRobotTaskData()
{
  recursiveBlockSignals(true);
  delete myTaskModel;
  myTaskModel = nullptr;
  recursiveBlockSignals(false);
  --ourObjectCount;
}

int KxQRobotTaskData::objectCount()
{
  return ourObjectCount.load();
}

int KxQRobotTaskData::robotId() const
{
  return myRobotId;
}

void KxQRobotTaskData::connectTaskModel()
{
  if (!KXQ_ASSERT_TEXT(myTaskModel != nullptr, MODEL_CHECK, UNIT))
    return;
  disconnect(myTaskModel, nullptr, this, nullptr);
  connect(myTaskModel, SIGNAL(headerDataChanged(Qt::Orientation, int, int)), this,
          SIGNAL(headerDataChanged(Qt::Orientation, int, int)));
  connect(myTaskModel, SIGNAL(layoutAboutToBeChanged()), this, SIGNAL(layoutAboutToBeChanged()));
  connect(myTaskModel, SIGNAL(layoutChanged()), this, SIGNAL(layoutChanged()));
  connect(myTaskModel, SIGNAL(modelAboutToBeReset()), this, SLOT(onModelAboutToBeReset()));
  connect(myTaskModel, SIGNAL(modelReset()), this, SLOT(onModelReset()));
  connect(myTaskModel, SIGNAL(columnsAboutToBeInserted(QModelIndex, int, int)), this,
          SLOT(onColumnsAboutToBeInserted(QModelIndex, int, int)));
  connect(myTaskModel, SIGNAL(columnsAboutToBeMoved(QModelIndex, int, int, QModelIndex, int)), this,
          SLOT(onColumnsAboutToBeMoved(QModelIndex, int, int, QModelIndex, int)));
  connect(myTaskModel, SIGNAL(columnsAboutToBeRemoved(QModelIndex, int, int)), this,
          SLOT(onColumnsAboutToBeRemoved(QModelIndex, int, int)));
  connect(myTaskModel, SIGNAL(columnsInserted(QModelIndex, int, int)), this,
          SLOT(onColumnsInserted()));
  connect(myTaskModel, SIGNAL(columnsMoved(QModelIndex, int, int, QModelIndex, int)), this,
          SLOT(onColumnsMoved()));
  connect(myTaskModel, SIGNAL(columnsRemoved(QModelIndex, int, int)), this,
          SLOT(onColumnsRemoved()));
  connect(myTaskModel, SIGNAL(dataChanged(QModelIndex, QModelIndex)), this,
          SLOT(onDataChanged(QModelIndex, QModelIndex)));
  connect(myTaskModel, SIGNAL(rowsAboutToBeInserted(QModelIndex, int, int)), this,
          SLOT(onRowsAboutToBeInserted(QModelIndex, int, int)));
  connect(myTaskModel, SIGNAL(rowsAboutToBeMoved(QModelIndex, int, int, QModelIndex, int)), this,
          SLOT(onRowsAboutToBeMoved(QModelIndex, int, int, QModelIndex, int)));
  connect(myTaskModel, SIGNAL(rowsAboutToBeRemoved(QModelIndex, int, int)), this,
          SLOT(onRowsAboutToBeRemoved(QModelIndex, int, int)));
  connect(myTaskModel, SIGNAL(rowsInserted(QModelIndex, int, int)), this, SLOT(onRowsInserted()));
  connect(myTaskModel, SIGNAL(rowsMoved(QModelIndex, int, int, QModelIndex, int)), this,
          SLOT(onRowsMoved()));
  connect(myTaskModel, SIGNAL(rowsRemoved(QModelIndex, int, int)), this, SLOT(onRowsRemoved()));
}

QModelIndex KxQRobotTaskData::toInnerIndex(const QModelIndex &index) const
{
  if (!index.isValid() || myTaskModel == nullptr)
    return QModelIndex();
  return myTaskModel->mirrorIndex(index.row(), index.column(), index.internalPointer());
}

QModelIndex KxQRobotTaskData::fromInnerIndex(const QModelIndex &innerIndex) const
{
  if (!innerIndex.isValid())
    return QModelIndex();
  return createIndex(innerIndex.row(), innerIndex.column(), innerIndex.internalPointer());
}

QModelIndex KxQRobotTaskData::index(int row, int column, const QModelIndex &parent) const
{
  if (!KXQ_ASSERT_TEXT(myTaskModel != nullptr, MODEL_CHECK, UNIT))
    return QModelIndex();
  return fromInnerIndex(myTaskModel->index(row, column, toInnerIndex(parent)));
}

QModelIndex KxQRobotTaskData::parent(const QModelIndex &child) const
{
  if (!KXQ_ASSERT_TEXT(myTaskModel != nullptr, MODEL_CHECK, UNIT))
    return QModelIndex();
  return fromInnerIndex(myTaskModel->parent(toInnerIndex(child)));
}

int KxQRobotTaskData::rowCount(const QModelIndex &parent) const
{
  if (!KXQ_ASSERT_TEXT(myTaskModel != nullptr, MODEL_CHECK, UNIT))
    return 0;
  return myTaskModel->rowCount(toInnerIndex(parent));
}

int KxQRobotTaskData::columnCount(const QModelIndex &) const
{
  return 3;
}

QVariant KxQRobotTaskData::data(const QModelIndex &index, int role) const
{
  if (!KXQ_ASSERT_TEXT(myTaskModel != nullptr, MODEL_CHECK, UNIT))
    return QVariant();
  if (!KXQ_ASSERT(index.isValid(), UNIT))
    return QVariant();
  return myTaskModel->data(toInnerIndex(index), role);
}

bool KxQRobotTaskData::removeRows(int row, int count, const QModelIndex &parent)
{
  if (!KXQ_ASSERT_TEXT(myTaskModel != nullptr, MODEL_CHECK, UNIT))
    return false;
  return myTaskModel->removeRows(row, count, parent);
}

bool KxQRobotTaskData::removeTask(int row, const QModelIndex &parent)
{
  if (!KXQ_ASSERT_TEXT(myTaskModel != nullptr, MODEL_CHECK, UNIT))
    return false;
  return myTaskModel->removeTask(row, parent);
}

void KxQRobotTaskData::notifyAllChanged()
{
  const int rows = rowCount();
  if (rows > 0)
    emit dataChanged(index(0, 0), index(rows - 1, 2));
}

void KxQRobotTaskData::clearProducer()
{
  KxQDataSubject::clearProducer();
  clearTasks();
}

void KxQRobotTaskData::destroyLater()
{
  clearTasks();
  KxQDataSubject::destroyLater();
}

bool KxQRobotTaskData::visit(KxQTaskModelAbstractVisitor *visitor, const QModelIndex &parent, bool)
{
  return visitor != nullptr && visitRows(this, visitor, parent);
}

bool KxQRobotTaskData::visitRows(QAbstractItemModel *model, KxQTaskModelAbstractVisitor *visitor,
                                 const QModelIndex &parent)
{
  for (int i = 0; i < model->rowCount(parent); ++i)
  {
    const QModelIndex child = model->index(i, 0, parent);
    if (!KXQ_ASSERT(child.isValid(), UNIT))
      continue;
    // A macro reaching itself is walked once.
    if (!visitor->enterTask(child))
      continue;
    const bool ok = visitor->visitTask(child) &&
                    (!model->hasChildren(child) || visitRows(model, visitor, child));
    visitor->leaveTask(child);
    if (!ok)
      return false;
  }
  return true;
}

KxQTaskData *KxQRobotTaskData::taskForIndex(const QModelIndex &index) const
{
  return myTaskModel != nullptr ? myTaskModel->taskForIndex(toInnerIndex(index)) : nullptr;
}

QModelIndex KxQRobotTaskData::indexForListType(int type) const
{
  return myTaskModel != nullptr ? fromInnerIndex(myTaskModel->indexForListType(type))
                                : QModelIndex();
}

bool KxQRobotTaskData::appendTask(KxQTaskData *task, const QModelIndex &parent)
{
  return myTaskModel != nullptr && myTaskModel->appendTask(task, parent);
}

bool KxQRobotTaskData::insertTask(KxQTaskData *task, int row, const QModelIndex &parent)
{
  return myTaskModel != nullptr && myTaskModel->insertTask(task, row, parent);
}

bool KxQRobotTaskData::replaceTask(KxQTaskData *task, int row, const QModelIndex &parent)
{
  return myTaskModel != nullptr && myTaskModel->replaceTask(task, row, parent);
}

void KxQRobotTaskData::clearTasks()
{
  // The inner model's reset reaches this model's views through the
  // forwarding slots.
  if (myTaskModel != nullptr && myTaskModel->rowCount() > 0)
    myTaskModel->clearTasks();
}

// ---------------------------------------------------------------------------
// Forwarding

void KxQRobotTaskData::onColumnsAboutToBeInserted(const QModelIndex &parent, int first, int last)
{
  beginInsertColumns(fromInnerIndex(parent), first, last);
}

void KxQRobotTaskData::onColumnsAboutToBeMoved(const QModelIndex &sourceParent, int sourceStart,
                                               int sourceEnd, const QModelIndex &destinationParent,
                                               int destinationColumn)
{
  beginMoveColumns(fromInnerIndex(sourceParent), sourceStart, sourceEnd,
                   fromInnerIndex(destinationParent), destinationColumn);
}

void KxQRobotTaskData::onColumnsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
  beginRemoveColumns(fromInnerIndex(parent), first, last);
}

void KxQRobotTaskData::onColumnsInserted()
{
  endInsertColumns();
}

void KxQRobotTaskData::onColumnsMoved()
{
  endMoveColumns();
}

void KxQRobotTaskData::onColumnsRemoved()
{
  endRemoveColumns();
}

void KxQRobotTaskData::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
  emit dataChanged(fromInnerIndex(topLeft), fromInnerIndex(bottomRight));
}

void KxQRobotTaskData::onRowsAboutToBeInserted(const QModelIndex &parent, int first, int last)
{
  beginInsertRows(fromInnerIndex(parent), first, last);
}

void KxQRobotTaskData::onRowsAboutToBeMoved(const QModelIndex &sourceParent, int sourceStart,
                                            int sourceEnd, const QModelIndex &destinationParent,
                                            int destinationRow)
{
  beginMoveRows(fromInnerIndex(sourceParent), sourceStart, sourceEnd,
                fromInnerIndex(destinationParent), destinationRow);
}

void KxQRobotTaskData::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
  beginRemoveRows(fromInnerIndex(parent), first, last);
}

void KxQRobotTaskData::onRowsInserted()
{
  endInsertRows();
}

void KxQRobotTaskData::onRowsMoved()
{
  endMoveRows();
}

void KxQRobotTaskData::onRowsRemoved()
{
  endRemoveRows();
}

void KxQRobotTaskData::onModelAboutToBeReset()
{
  beginResetModel();
}

void KxQRobotTaskData::onModelReset()
{
  endResetModel();
}

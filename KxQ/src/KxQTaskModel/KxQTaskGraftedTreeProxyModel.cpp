#include "KxQTaskModel/KxQTaskGraftedTreeProxyModel.h"

#include "KxQCore/KxQChangeStamp.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQWorkerRelease.h"
#include "KxQTaskModel/KxQCoordTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskFindIndexVisitor.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "KxQTaskModel/KxQTaskModelAbstractVisitor.h"

#include <QMap>
#include <QMetaEnum>
#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <iterator>

namespace
{
/// Places a proxy frees on the release thread, from this many on.
const size_t RELEASE_ON_WORKER_PLACES = 5000;
const char *UNIT = "KxQTaskModel/KxQTaskGraftedTreeProxyModel";
const char *const SOURCE_CHECK = "sourceModel() != NULL";
} // namespace

KxQTaskGraftedTreeProxyModel::KxQTaskGraftedTreeProxyModel(QObject *parent)
    : QAbstractItemModel(parent), myResetDepth(0), myIsSourceTree(false),
      myIsDisplayViewItemEditable(false)
{
  setObjectName(QStringLiteral("KxQTaskGraftedTreeProxyModel"));
}

KxQTaskGraftedTreeProxyModel::~KxQTaskGraftedTreeProxyModel()
{
  disconnectGrafts();
  if (QAbstractItemModel *source = mySourceModelPtr.data())
    disconnectModel(source);
  // The places of a long list (50,000 goals) take tens of milliseconds to
  // free: on the release thread, theirs alone from here.
  if (myPlaces.size() < RELEASE_ON_WORKER_PLACES)
    return;
  struct Tables
  {
    std::deque<Place> places;
    QHash<QPair<Key, void *>, Key> keys;
    QMultiHash<void *, Key> keysBySource;
    QHash<Key, QVector<Key>> childKeys;
    QHash<Key, QSet<Key>> childrenMap;
  };
  auto *tables = new Tables;
  tables->places.swap(myPlaces);
  tables->keys.swap(myKeys);
  tables->keysBySource.swap(myKeysBySource);
  tables->childKeys.swap(myChildKeys);
  tables->childrenMap.swap(myChildrenMap);
  KxQWorkerRelease::run([tables] { delete tables; });
}

// ---------------------------------------------------------------------------
// Source and grafted models

QAbstractItemModel *KxQTaskGraftedTreeProxyModel::sourceModel() const
{
  return mySourceModelPtr.data();
}

KxQTaskModel *KxQTaskGraftedTreeProxyModel::sourceTaskModel() const
{
  return qobject_cast<KxQTaskModel *>(mySourceModelPtr.data());
}

void KxQTaskGraftedTreeProxyModel::connectModel(QAbstractItemModel *model)
{
  typedef KxQTaskGraftedTreeProxyModel Self;
  const Qt::ConnectionType unique = Qt::UniqueConnection;
  connect(model, &QAbstractItemModel::rowsInserted, this, &Self::handleRowsInserted, unique);
  connect(model, &QAbstractItemModel::rowsRemoved, this, &Self::handleRowsRemoved, unique);
  connect(model, &QAbstractItemModel::dataChanged, this, &Self::handleDataChanged, unique);
  connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
          &Self::handleRowsAboutToBeInserted, unique);
  connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &Self::handleRowsAboutToBeRemoved,
          unique);
  connect(model, SIGNAL(layoutAboutToBeChanged()), this, SLOT(handleLayoutAboutToBeChanged()),
          unique);
  connect(model, SIGNAL(layoutChanged()), this, SLOT(handleLayoutChanged()), unique);
  connect(model, &QObject::destroyed, this, &Self::handleSourceModelDestroyed, unique);
  // A reset leaves no row pointer valid: it is passed on as a reset.
  connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &Self::handleModelAboutToBeReset,
          unique);
  connect(model, &QAbstractItemModel::modelReset, this, &Self::handleModelReset, unique);
}

void KxQTaskGraftedTreeProxyModel::disconnectModel(QAbstractItemModel *model)
{
  if (model != nullptr)
    disconnect(model, nullptr, this, nullptr);
}

void KxQTaskGraftedTreeProxyModel::disconnectGrafts()
{
  QSet<KxQTaskModel *> done;
  for (const QPointer<KxQTaskModel> &graftModel : myGraftMap)
  {
    KxQTaskModel *model = graftModel.data();
    if (model == nullptr || model == mySourceModelPtr.data() || done.contains(model))
      continue;
    done.insert(model);
    disconnectModel(model);
  }
}

void KxQTaskGraftedTreeProxyModel::clearMaps()
{
  myGraftMap.clear();
  myPendingAnnouncements.clear();
  myRemovedKeys.clear();
  myChildrenMap.clear();
  myChangedRows.clear();
  ++myChildKeysSerial;
  myChildKeys.clear();
  myPlaces.clear();
  myFirstKey = myLastKey + 1;
  myKeys.clear();
  myKeysBySource.clear();
}

void KxQTaskGraftedTreeProxyModel::setSourceModel(QAbstractItemModel *model)
{
  if (model == nullptr || model != mySourceModelPtr.data())
  {
    beginResetModel();
    disconnectGrafts();
    disconnectModel(mySourceModelPtr.data());
    clearMaps();
    myResetDepth = 0;
    mySourceModelPtr = model;
    endResetModel();
  }
  if (model != nullptr)
    connectModel(model);
}

void KxQTaskGraftedTreeProxyModel::beginReset()
{
  if (myResetDepth++ == 0)
    beginResetModel();
}

void KxQTaskGraftedTreeProxyModel::endReset()
{
  if (myResetDepth == 0 || --myResetDepth > 0)
    return;
  disconnectGrafts();
  clearMaps();
  endResetModel();
}

void KxQTaskGraftedTreeProxyModel::handleModelAboutToBeReset()
{
  flushDataChanged();
  beginReset();
}

void KxQTaskGraftedTreeProxyModel::handleModelReset()
{
  endReset();
}

// ---------------------------------------------------------------------------
// Bookkeeping

KxQTaskGraftedTreeProxyModel::Key
KxQTaskGraftedTreeProxyModel::keyOf(const QModelIndex &proxyIndex) const
{
  return proxyIndex.isValid() ? proxyIndex.internalPointer() : nullptr;
}

KxQTaskGraftedTreeProxyModel::Key KxQTaskGraftedTreeProxyModel::keyFor(Key parent,
                                                                       void *source) const
{
  // One look-up, whether the key is known or given out here.
  Key &known = myKeys[qMakePair(parent, source)];
  if (known != nullptr)
    return known;
  const Key key = reinterpret_cast<Key>(++myLastKey);
  known = key;
  myPlaces.emplace_back();
  Place &entry = myPlaces.back();
  entry.parent = parent;
  entry.source = source;
  myKeysBySource.insert(source, key);
  return key;
}

KxQTaskGraftedTreeProxyModel::Place *KxQTaskGraftedTreeProxyModel::findPlace(Key key) const
{
  const quintptr number = reinterpret_cast<quintptr>(key);
  if (number < myFirstKey || number - myFirstKey >= myPlaces.size())
    return nullptr;
  return &myPlaces[number - myFirstKey];
}

const KxQTaskGraftedTreeProxyModel::Place *KxQTaskGraftedTreeProxyModel::placeOf(Key key) const
{
  return findPlace(key);
}

const KxQTaskGraftedTreeProxyModel::Place *
KxQTaskGraftedTreeProxyModel::recordedPlaceOf(Key key) const
{
  const Place *place = placeOf(key);
  return place != nullptr && place->isRecorded ? place : nullptr;
}

bool KxQTaskGraftedTreeProxyModel::isAtRow(Place &place, int row) const
{
  KxQTaskModel *model = place.sourceModel.data();
  if (model == nullptr)
    return false;
  if (place.checkedRow == row && place.checkedStamp == KxQChangeStamp::current())
    return true;
  // The stamp is read first: a change made while the row is looked for
  // moves it on, and the row is looked for again next time.
  const quint64 stamp = KxQChangeStamp::current();
  if (!model->isAtRow(place.source, row))
    return false;
  place.checkedRow = row;
  place.checkedStamp = stamp;
  return true;
}

void *KxQTaskGraftedTreeProxyModel::sourcePointerOf(Key key) const
{
  const Place *place = placeOf(key);
  return place != nullptr ? place->source : nullptr;
}

QList<KxQTaskGraftedTreeProxyModel::Key>
KxQTaskGraftedTreeProxyModel::keysOfSource(void *source) const
{
  QList<Key> keys = myKeysBySource.values(source);
  // The first given out first.
  std::sort(keys.begin(), keys.end(),
            [](Key a, Key b)
            { return reinterpret_cast<quintptr>(a) < reinterpret_cast<quintptr>(b); });
  return keys;
}

bool KxQTaskGraftedTreeProxyModel::isRecorded(void *source) const
{
  for (auto it = myKeysBySource.constFind(source);
       it != myKeysBySource.constEnd() && it.key() == source; ++it)
    if (recordedPlaceOf(it.value()) != nullptr)
      return true;
  return false;
}

QModelIndex KxQTaskGraftedTreeProxyModel::sourceIndexOf(Key key) const
{
  const Place *place = recordedPlaceOf(key);
  KxQTaskModel *model = place != nullptr ? place->sourceModel.data() : nullptr;
  return model != nullptr ? model->currentIndex(place->source) : QModelIndex();
}

QModelIndex KxQTaskGraftedTreeProxyModel::sourceOfRow(Key key, int row, int column) const
{
  const Place *place = recordedPlaceOf(key);
  KxQTaskModel *model = place != nullptr ? place->sourceModel.data() : nullptr;
  if (model == nullptr)
    return QModelIndex();
  // A row found there while no subject changed still holds its task (one
  // that went would have moved the stamp on).
  if (place->checkedRow == row && place->checkedStamp == KxQChangeStamp::current())
    return model->mirrorIndex(row, column, place->source);
  return model->liveIndex(row, column, place->source);
}

void KxQTaskGraftedTreeProxyModel::recordSourceIndex(Key key, const QModelIndex &sourceIndex) const
{
  // Only rows of task models have a place that can be asked for.
  auto *model = qobject_cast<KxQTaskModel *>(const_cast<QAbstractItemModel *>(sourceIndex.model()));
  Place *place = findPlace(key);
  if (place == nullptr || (place->isRecorded && place->sourceModel.data() == model))
    return;
  place->sourceModel = model;
  place->isRecorded = true;
  place->checkedRow = -1;
}

void KxQTaskGraftedTreeProxyModel::recordChild(Key child, Key parent,
                                               QAbstractItemModel *model) const
{
  if (!KXQ_ASSERT_TEXT(child != nullptr, "childProxy.isValid()", UNIT) ||
      !KXQ_ASSERT_TEXT(parent != nullptr, "parentProxy.isValid()", UNIT))
    return;
  Place *found = findPlace(child);
  if (found == nullptr)
    return;
  Place &place = *found;
  if (place.hasRowModel && place.rowModel.data() == model && place.hasParent &&
      place.recordedParent == parent)
    return;
  place.rowModel = model;
  place.hasRowModel = true;
  if (place.hasParent && place.recordedParent != parent)
  {
    const auto siblings = myChildrenMap.find(place.recordedParent);
    if (siblings != myChildrenMap.end())
      siblings->remove(child);
  }
  place.hasParent = true;
  place.recordedParent = parent;
  myChildrenMap[parent].insert(child);
}

bool KxQTaskGraftedTreeProxyModel::isGraftTask(KxQTaskData *task)
{
  return task != nullptr && task->isCoordTask() && !task->isGoalTask();
}

KxQTaskData *KxQTaskGraftedTreeProxyModel::taskOf(const QModelIndex &proxyIndex) const
{
  if (!proxyIndex.isValid() || proxyIndex.model() != this)
    return nullptr;
  const Place *place = placeOf(keyOf(proxyIndex));
  auto *model = qobject_cast<KxQTaskModel *>(
      place != nullptr && place->hasRowModel ? place->rowModel.data() : sourceTaskModel());
  if (model == nullptr)
    return nullptr;
  return model->taskForIndex(
      model->mirrorIndex(proxyIndex.row(), 0, place != nullptr ? place->source : nullptr));
}

KxQTaskModel *KxQTaskGraftedTreeProxyModel::graft(const QModelIndex &parent) const
{
  if (!KXQ_ASSERT_TEXT(parent.isValid(), "parentIndex.isValid()", UNIT))
    return nullptr;
  auto *coordTask = qobject_cast<KxQCoordTaskData *>(taskOf(parent));
  KxQTaskModel *graftModel = coordTask != nullptr ? coordTask->coordTaskModel() : nullptr;
  if (graftModel == nullptr)
    return nullptr;
  const Key key = keyOf(parent);
  if (!myGraftMap.contains(key))
  {
    myGraftMap.insert(key, QPointer<KxQTaskModel>(graftModel));
    const_cast<KxQTaskGraftedTreeProxyModel *>(this)->connectModel(graftModel);
    // The model holding the graft point announces the grafted rows' changes
    // once it has been asked for them.
    const QModelIndex source = sourceIndexOf(key);
    if (source.isValid())
      source.model()->rowCount(source);
  }
  for (int i = 0; i < graftModel->rowCount(); ++i)
  {
    const QModelIndex graftIndex = graftModel->index(i, 0);
    const Key child = keyFor(key, graftIndex.internalPointer());
    recordSourceIndex(child, graftIndex);
    recordChild(child, key, graftModel);
  }
  return graftModel;
}

QAbstractItemModel *
KxQTaskGraftedTreeProxyModel::rowSourceModel(const QModelIndex &proxyIndex) const
{
  if (!KXQ_ASSERT_TEXT(mySourceModelPtr != nullptr, SOURCE_CHECK, UNIT))
    return nullptr;
  if (!KXQ_ASSERT_TEXT(!proxyIndex.isValid() || proxyIndex.model() == this,
                       "proxyIndex.model() == this", UNIT))
    return nullptr;
  const Place *place = placeOf(keyOf(proxyIndex));
  if (place != nullptr && place->hasRowModel)
    return place->rowModel.data();
  return sourceTaskModel();
}

QAbstractItemModel *
KxQTaskGraftedTreeProxyModel::childSourceModel(const QModelIndex &proxyIndex) const
{
  if (!proxyIndex.isValid())
    return sourceTaskModel();
  const Key key = keyOf(proxyIndex);
  if (isGraftTask(taskOf(proxyIndex)))
  {
    const auto it = myGraftMap.constFind(key);
    if (it != myGraftMap.constEnd())
      return it.value().data();
    return graft(proxyIndex);
  }
  const Place *place = placeOf(key);
  if (place != nullptr && place->hasRowModel)
    return place->rowModel.data();
  return sourceTaskModel();
}

void KxQTaskGraftedTreeProxyModel::resync()
{
  QSet<Key> dropped;
  for (size_t i = 0; i < myPlaces.size(); ++i)
  {
    const Key key = reinterpret_cast<Key>(myFirstKey + i);
    if (myPlaces[i].isRecorded && !sourceIndexOf(key).isValid())
      dropped.insert(key);
  }
  drop(dropped);
}

void KxQTaskGraftedTreeProxyModel::resync(const QSet<Key> &candidates)
{
  QSet<Key> dropped;
  for (Key key : candidates)
  {
    if (recordedPlaceOf(key) != nullptr && !sourceIndexOf(key).isValid())
      dropped.insert(key);
  }
  drop(dropped);
}

void KxQTaskGraftedTreeProxyModel::drop(QSet<Key> dropped)
{
  if (dropped.isEmpty())
    return;
  // Rows under a dropped row go with it.
  QList<Key> open = dropped.values();
  while (!open.isEmpty())
  {
    const auto children = myChildrenMap.constFind(open.takeLast());
    if (children == myChildrenMap.constEnd())
      continue;
    for (Key child : children.value())
      if (!dropped.contains(child))
      {
        dropped.insert(child);
        open.append(child);
      }
  }
  QSet<KxQTaskModel *> droppedGrafts;
  ++myChildKeysSerial;
  for (Key key : dropped)
  {
    myChildKeys.remove(key);
    Place *place = findPlace(key);
    if (place != nullptr)
    {
      place->isRecorded = false;
      place->checkedRow = -1;
      place->sourceModel = nullptr;
      place->hasRowModel = false;
      place->rowModel = nullptr;
      if (place->hasParent)
      {
        myChildKeys.remove(place->recordedParent);
        const auto siblings = myChildrenMap.find(place->recordedParent);
        if (siblings != myChildrenMap.end())
          siblings->remove(key);
        place->hasParent = false;
        place->recordedParent = nullptr;
      }
    }
    myChildrenMap.remove(key);
    const auto graft = myGraftMap.find(key);
    if (graft != myGraftMap.end())
    {
      droppedGrafts.insert(graft.value().data());
      myGraftMap.erase(graft);
    }
  }
  for (const QPointer<KxQTaskModel> &graftModel : myGraftMap)
    droppedGrafts.remove(graftModel.data());
  for (KxQTaskModel *graftModel : droppedGrafts)
    if (graftModel != nullptr && graftModel != mySourceModelPtr.data())
      disconnectModel(graftModel);
}

// ---------------------------------------------------------------------------
// Item model

QModelIndex KxQTaskGraftedTreeProxyModel::index(int row, int column,
                                                const QModelIndex &parent) const
{
  if (!KXQ_ASSERT_TEXT(mySourceModelPtr != nullptr, SOURCE_CHECK, UNIT))
    return QModelIndex();
  if (row < 0 || column < 0 || column >= columnCount(parent))
    return QModelIndex();
  // Children hang under the first column only.
  bool isCached = !parent.isValid() || (parent.model() == this && parent.column() == 0);
  if (isCached)
  {
    // A row given out before, if its task is still at that row: lists can
    // change without a word to the models.
    // The rows of one parent are asked for in turn: its keys are found once
    // while no key of any parent is dropped or given out.
    const Key parentKey = keyOf(parent);
    if (myLastChildKeysSerial != myChildKeysSerial || myLastChildKeysParent != parentKey ||
        !myHasLastChildKeys)
    {
      const auto keys = myChildKeys.constFind(parentKey);
      myLastChildKeys = keys != myChildKeys.constEnd() ? &keys.value() : nullptr;
      myLastChildKeysParent = parentKey;
      myLastChildKeysSerial = myChildKeysSerial;
      myHasLastChildKeys = true;
    }
    const Key known = myLastChildKeys != nullptr && row < myLastChildKeys->size()
                          ? myLastChildKeys->at(row)
                          : nullptr;
    Place *place = known != nullptr ? findPlace(known) : nullptr;
    if (place != nullptr && place->isRecorded &&
        (place->hasParent ? place->recordedParent : nullptr) == keyOf(parent) &&
        isAtRow(*place, row))
      return createIndex(row, column, known);
  }
  // Read before the row is looked for, as in isAtRow.
  const quint64 stamp = KxQChangeStamp::current();
  QAbstractItemModel *model = nullptr;
  QModelIndex sourceParent;
  if (!parent.isValid())
  {
    model = sourceTaskModel();
  }
  else
  {
    const Key parentKey = keyOf(parent);
    if (recordedPlaceOf(parentKey) == nullptr)
    {
      KXQ_ASSERT_TEXT(false, "false", UNIT);
      isCached = false;
      QAbstractItemModel *source = mySourceModelPtr.data();
      sourceParent = source->index(parent.row(), 0);
    }
    else
    {
      sourceParent = sourceOfRow(parentKey, parent.row(), 0);
    }
    const auto graftIt = myGraftMap.constFind(parentKey);
    if (graftIt != myGraftMap.constEnd())
    {
      model = graftIt.value().data();
      sourceParent = QModelIndex();
    }
    else
    {
      model = childSourceModel(parent);
      if (sourceParent.model() != model)
        sourceParent = QModelIndex();
    }
  }
  if (!KXQ_ASSERT_TEXT(model != nullptr, "activeSourceModel != NULL", UNIT))
    return QModelIndex();
  const QModelIndex source = model->index(row, 0, sourceParent);
  if (!source.isValid())
    return QModelIndex();
  const Key key = keyFor(keyOf(parent), source.internalPointer());
  const QModelIndex result = createIndex(row, column, key);
  recordSourceIndex(key, source);
  Place *place = findPlace(key);
  if (place != nullptr && place->isRecorded)
  {
    place->checkedRow = row;
    place->checkedStamp = stamp;
  }
  if (parent.isValid())
    recordChild(key, keyOf(parent), model);
  if (isCached)
  {
    ++myChildKeysSerial;
    QVector<Key> &keys = myChildKeys[keyOf(parent)];
    if (keys.size() <= row)
      keys.resize(row + 1);
    keys[row] = key;
  }
  return result;
}

QModelIndex KxQTaskGraftedTreeProxyModel::parent(const QModelIndex &child) const
{
  if (!KXQ_ASSERT_TEXT(mySourceModelPtr != nullptr, SOURCE_CHECK, UNIT) ||
      !KXQ_ASSERT_TEXT(child.isValid(), "child.isValid()", UNIT))
    return QModelIndex();
  if (const Place *childPlace = placeOf(keyOf(child)))
  {
    // The key says where the child stands; the rows above it stand where
    // they say: only the parent's own row is looked up.
    const Key parentKey = childPlace->parent;
    if (parentKey == nullptr)
      return QModelIndex();
    const Place *parentPlace = recordedPlaceOf(parentKey);
    KxQTaskModel *model = parentPlace != nullptr ? parentPlace->sourceModel.data() : nullptr;
    const QModelIndex recorded =
        model != nullptr ? model->rowIndex(parentPlace->source) : QModelIndex();
    if (recorded.isValid())
      return createIndex(recorded.row(), 0, parentKey);
  }
  const QModelIndex source = mapToSource(child);
  if (source.isValid() && source.parent().isValid())
  {
    KXQ_ASSERT_TEXT(false, "false", UNIT);
    return mapFromSource(source.parent());
  }
  return QModelIndex();
}

int KxQTaskGraftedTreeProxyModel::rowCount(const QModelIndex &parent) const
{
  if (!KXQ_ASSERT_TEXT(mySourceModelPtr != nullptr, SOURCE_CHECK, UNIT))
    return 0;
  if (!parent.isValid())
    return mySourceModelPtr->rowCount();
  // Children hang under the first column only.
  if (parent.model() != this || parent.internalPointer() == nullptr || parent.column() != 0)
    return 0;
  KxQTaskData *task = taskOf(parent);
  if (task != nullptr && task->isCoordTask())
    return task->childTaskCount();
  QAbstractItemModel *model = rowSourceModel(parent);
  const QModelIndex source = mapToSource(parent);
  return model != nullptr && source.isValid() ? model->rowCount(source) : 0;
}

int KxQTaskGraftedTreeProxyModel::columnCount(const QModelIndex &) const
{
  if (!KXQ_ASSERT_TEXT(mySourceModelPtr != nullptr, SOURCE_CHECK, UNIT))
    return 0;
  return mySourceModelPtr->columnCount();
}

bool KxQTaskGraftedTreeProxyModel::hasChildren(const QModelIndex &parent) const
{
  if (!parent.isValid())
    return mySourceModelPtr != nullptr && mySourceModelPtr->rowCount() > 0;
  const QModelIndex source = mapToSource(parent);
  if (!source.isValid() || !source.model()->hasChildren(source))
    return false;
  return source.model()->rowCount(source) > 0;
}

QModelIndex KxQTaskGraftedTreeProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
  if (!KXQ_ASSERT_TEXT(mySourceModelPtr != nullptr, SOURCE_CHECK, UNIT) || !proxyIndex.isValid())
    return QModelIndex();
  if (!KXQ_ASSERT_TEXT(proxyIndex.model() == this, "proxyIndex.model() == this", UNIT))
    qDebug("KxQTaskGraftedTreeProxyModel::mapToSource() unexpected index model");
  const Key key = keyOf(proxyIndex);
  QModelIndex source;
  bool isLoop = false;
  if (recordedPlaceOf(key) != nullptr)
  {
    // A task listed twice under one parent has one row pointer: the proxy
    // row says which of its rows is meant.
    source = sourceOfRow(key, proxyIndex.row(), proxyIndex.column());
    if (!source.isValid())
      qDebug("KxQTaskGraftedTreeProxyModel::mapToSource() invalid sourceIndex");
  }
  else
  {
    KXQ_ASSERT_TEXT(false, "false", UNIT);
    auto *model = qobject_cast<KxQTaskModel *>(rowSourceModel(proxyIndex));
    KxQTaskData *task = taskOf(proxyIndex);
    if (model != nullptr && task != nullptr)
    {
      KxQTaskFindIndexVisitor finder(task);
      model->visit(&finder, QModelIndex(), false);
      source = finder.foundIndex();
      isLoop = finder.isLoopFound();
    }
  }
  if (!source.isValid())
    qDebug() << "KxQTaskGraftedTreeProxyModel::mapToSource() failure"
             << (isLoop ? "due to recursive Tasks found" : "due to unknown");
  return source;
}

QModelIndex KxQTaskGraftedTreeProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
  if (!KXQ_ASSERT_TEXT(mySourceModelPtr != nullptr, SOURCE_CHECK, UNIT) || !sourceIndex.isValid())
    return QModelIndex();
  auto *model = const_cast<QAbstractItemModel *>(sourceIndex.model());
  // A row shown in several places is found at the first given out.
  for (Key known : keysOfSource(sourceIndex.internalPointer()))
  {
    const Place *place = recordedPlaceOf(known);
    if (place != nullptr && place->sourceModel.data() == model)
      return createIndex(sourceIndex.row(), sourceIndex.column(), known);
  }
  // The row's place in the tree: under its source parent, or under the
  // first graft point of the grafted model it is a top-level row of.
  Key parentKey = nullptr;
  if (sourceIndex.parent().isValid())
  {
    parentKey = keyOf(mapFromSource(sourceIndex.parent()));
  }
  else if (model != mySourceModelPtr.data())
  {
    for (auto it = myGraftMap.constBegin(); it != myGraftMap.constEnd(); ++it)
      if (it.value().data() == model &&
          (parentKey == nullptr ||
           reinterpret_cast<quintptr>(it.key()) < reinterpret_cast<quintptr>(parentKey)))
        parentKey = it.key();
  }
  const Key key = keyFor(parentKey, sourceIndex.internalPointer());
  recordSourceIndex(key, sourceIndex.sibling(sourceIndex.row(), 0));
  if (parentKey != nullptr)
    recordChild(key, parentKey, model);
  return createIndex(sourceIndex.row(), sourceIndex.column(), key);
}

QVariant KxQTaskGraftedTreeProxyModel::modelRoleData(const QModelIndex &index, int role) const
{
  switch (role)
  {
  case TASK_DEPTH_ROLE:
  {
    int depth = 0;
    for (QModelIndex p = index.isValid() ? parent(index) : QModelIndex(); p.isValid();
         p = parent(p))
      ++depth;
    return depth;
  }
  case IS_SOURCE_TREE_ROLE:
    return myIsSourceTree;
  case IS_DISPLAY_VIEW_ITEM_EDITABLE:
    return myIsDisplayViewItemEditable;
  default:
    return QVariant();
  }
}

QVariant KxQTaskGraftedTreeProxyModel::data(const QModelIndex &index, int role) const
{
  if (index.isValid() && index.model() != this)
    return QVariant();
  if (role == TASK_DEPTH_ROLE || role == IS_SOURCE_TREE_ROLE || role == IS_ROW_EDITABLE_ROLE ||
      role == IS_DISPLAY_VIEW_ITEM_EDITABLE)
    return modelRoleData(index, role);
  if (index.isValid())
  {
    const Place *place = placeOf(keyOf(index));
    auto *model = qobject_cast<KxQTaskModel *>(
        place != nullptr && place->hasRowModel ? place->rowModel.data() : rowSourceModel(index));
    if (model == nullptr)
      return QVariant();
    return model->data(
        model->mirrorIndex(index.row(), index.column(), place != nullptr ? place->source : nullptr),
        role);
  }
  if (QAbstractItemModel *source = mySourceModelPtr.data())
    return source->data(QModelIndex(), role);
  const QMetaEnum roles = QMetaEnum::fromType<KxQTaskModelInterface::Roles>();
  const char *name = roles.valueToKey(role);
  qDebug() << "KxQTaskGraftedTreeProxyModel::data()"
           << "invalid index for role ="
           << (name != nullptr ? QString(name) : QString::number(role));
  return QVariant();
}

bool KxQTaskGraftedTreeProxyModel::setData(const QModelIndex &index, const QVariant &value,
                                           int role)
{
  if (role == IS_SOURCE_TREE_ROLE)
  {
    myIsSourceTree = value.toBool();
    return true;
  }
  if (role == IS_DISPLAY_VIEW_ITEM_EDITABLE)
  {
    myIsDisplayViewItemEditable = value.toBool();
    return true;
  }
  if (!KXQ_ASSERT_TEXT(mySourceModelPtr != nullptr, SOURCE_CHECK, UNIT))
    return false;
  if (!index.isValid())
    return mySourceModelPtr->setData(QModelIndex(), value, role);
  const QModelIndex source = mapToSource(index);
  if (!source.isValid())
    return false;
  return const_cast<QAbstractItemModel *>(source.model())->setData(source, value, role);
}

Qt::ItemFlags KxQTaskGraftedTreeProxyModel::flags(const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(index.isValid(), "proxyIndex.isValid()", UNIT))
    return Qt::NoItemFlags;
  // A row found there while no subject changed stands as a task model row
  // has it: the model is not asked (a view asks this of every row it lays
  // out).
  const Place *place = index.model() == this ? recordedPlaceOf(keyOf(index)) : nullptr;
  if (place != nullptr && place->checkedRow == index.row() &&
      place->checkedStamp == KxQChangeStamp::current() && !place->sourceModel.isNull())
  {
    Qt::ItemFlags result = KxQTaskModel::rowFlags(index.column());
    if (index.column() == 0)
      result.setFlag(Qt::ItemIsEditable, myIsDisplayViewItemEditable);
    return result;
  }
  const QModelIndex source = mapToSource(index);
  if (!KXQ_ASSERT_TEXT(source.isValid(), "sourceIndex.isValid()", UNIT))
    return Qt::NoItemFlags;
  Qt::ItemFlags result = source.model()->flags(source);
  if (index.column() == 0)
    result.setFlag(Qt::ItemIsEditable, myIsDisplayViewItemEditable);
  return result;
}

bool KxQTaskGraftedTreeProxyModel::uniformRowFlags(int column, Qt::ItemFlags *flags) const
{
  // The source and every graft are task models, whose rows all have the
  // flags of their column.
  if (qobject_cast<KxQTaskModel *>(mySourceModelPtr.data()) == nullptr)
    return false;
  *flags = KxQTaskModel::rowFlags(column);
  if (column == 0)
    flags->setFlag(Qt::ItemIsEditable, myIsDisplayViewItemEditable);
  return true;
}

// ---------------------------------------------------------------------------
// Editing, forwarded to the model that holds the children

bool KxQTaskGraftedTreeProxyModel::forwardingTarget(const QModelIndex &parent, KxQTaskModel **model,
                                                    QModelIndex *sourceParent) const
{
  if (mySourceModelPtr == nullptr)
    return false;
  *model = qobject_cast<KxQTaskModel *>(childSourceModel(parent));
  if (*model == nullptr)
    return false;
  const QModelIndex source =
      parent.isValid() ? mapToSource(createIndex(parent.row(), 0, parent.internalPointer()))
                       : QModelIndex();
  // A graft point's children are the grafted model's top-level rows.
  *sourceParent = source.model() == *model ? source : QModelIndex();
  return true;
}

bool KxQTaskGraftedTreeProxyModel::removeTask(int row, const QModelIndex &parent)
{
  KxQTaskModel *model = nullptr;
  QModelIndex source;
  return forwardingTarget(parent, &model, &source) && model->removeTask(row, source);
}

bool KxQTaskGraftedTreeProxyModel::removeRows(int row, int count, const QModelIndex &parent)
{
  KxQTaskModel *model = nullptr;
  QModelIndex source;
  return forwardingTarget(parent, &model, &source) && model->removeRows(row, count, source);
}

bool KxQTaskGraftedTreeProxyModel::appendTask(KxQTaskData *task, const QModelIndex &parent)
{
  KxQTaskModel *model = nullptr;
  QModelIndex source;
  return forwardingTarget(parent, &model, &source) && model->appendTask(task, source);
}

bool KxQTaskGraftedTreeProxyModel::insertTask(KxQTaskData *task, int row, const QModelIndex &parent)
{
  KxQTaskModel *model = nullptr;
  QModelIndex source;
  return forwardingTarget(parent, &model, &source) && model->insertTask(task, row, source);
}

bool KxQTaskGraftedTreeProxyModel::replaceTask(KxQTaskData *task, int row,
                                               const QModelIndex &parent)
{
  KxQTaskModel *model = nullptr;
  QModelIndex source;
  return forwardingTarget(parent, &model, &source) && model->replaceTask(task, row, source);
}

void KxQTaskGraftedTreeProxyModel::clearTasks()
{
  KxQTaskModel *source = sourceTaskModel();
  if (source == nullptr)
    return;
  beginReset();
  source->clearTasks();
  endReset();
}

// ---------------------------------------------------------------------------
// Walks and lookups

bool KxQTaskGraftedTreeProxyModel::visit(KxQTaskModelAbstractVisitor *visitor,
                                         const QModelIndex &parent, bool onSourceModel)
{
  if (!onSourceModel)
    return visitModel(this, visitor, parent);
  KxQTaskModel *source = sourceTaskModel();
  if (!KXQ_ASSERT_TEXT(source != nullptr, "tm != NULL", UNIT))
    return false;
  source->visit(visitor, parent, onSourceModel);
  return true;
}

bool KxQTaskGraftedTreeProxyModel::visitModel(QAbstractItemModel *model,
                                              KxQTaskModelAbstractVisitor *visitor,
                                              const QModelIndex &parent)
{
  if (!KXQ_ASSERT_TEXT(model != nullptr, "model != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(visitor != nullptr, "visitorFunc != NULL", UNIT))
    return false;
  QList<void *> path;
  std::function<bool(const QModelIndex &)> walk = [&](const QModelIndex &under)
  {
    for (int i = 0; i < model->rowCount(under); ++i)
    {
      const QModelIndex child = model->index(i, 0, under);
      if (!visitor->visitTask(child))
        return false;
      void *task = child.data(TASK_POINTER_ROLE).value<void *>();
      // A macro that reaches itself is not walked into again.
      if (task != nullptr && path.contains(task))
        continue;
      if (!model->hasChildren(child))
        continue;
      path.append(task);
      const bool result = walk(child);
      path.removeLast();
      if (!result)
        return false;
    }
    return true;
  };
  return walk(parent);
}

KxQTaskData *KxQTaskGraftedTreeProxyModel::taskForIndex(const QModelIndex &index) const
{
  if (!index.isValid())
    return nullptr;
  if (!KXQ_ASSERT_TEXT(index.model() == this, "index.model() == this", UNIT))
    return nullptr;
  return taskOf(index);
}

QModelIndex KxQTaskGraftedTreeProxyModel::indexForListType(int type) const
{
  KxQTaskModel *source = sourceTaskModel();
  if (source == nullptr)
    return QModelIndex();
  const QModelIndex found = source->indexForListType(type);
  return found.isValid() ? index(found.row(), 0) : QModelIndex();
}

// ---------------------------------------------------------------------------
// Changes of the source and the grafted models

QList<QModelIndex>
KxQTaskGraftedTreeProxyModel::announcedParents(QAbstractItemModel *model,
                                               const QModelIndex &sourceParent) const
{
  QList<QModelIndex> result;
  if (!sourceParent.isValid())
  {
    // A grafted model's top-level rows are announced by the model that
    // holds the graft point.
    if (model == mySourceModelPtr.data())
      result.append(QModelIndex());
    return result;
  }
  // A parent the proxy never gave out has no rows a view knows of; one
  // shown under several graft points is announced under each.
  for (Key parentKey : keysOfSource(sourceParent.internalPointer()))
  {
    const Place *place = recordedPlaceOf(parentKey);
    if (place != nullptr && place->sourceModel.data() == model && model != nullptr &&
        sourceIndexOf(parentKey).isValid())
      result.append(createIndex(sourceParent.row(), 0, parentKey));
  }
  return result;
}

void KxQTaskGraftedTreeProxyModel::forgetChildKeys(QAbstractItemModel *model,
                                                   const QModelIndex &sourceParent, int first,
                                                   int moved)
{
  ++myChildKeysSerial;
  // The keys of the rows after a change move with their rows (a row found
  // at its key is checked against its model in any case): one goal added to
  // a list of 50,000 leaves the others' keys found.
  auto move = [first, moved](QVector<Key> &keys)
  {
    if (first >= keys.size())
      return;
    if (moved > 0)
      keys.insert(first, moved, nullptr);
    else if (moved < 0)
      keys.remove(first, std::min(-moved, keys.size() - first));
  };
  if (sourceParent.isValid())
  {
    for (Key key : keysOfSource(sourceParent.internalPointer()))
    {
      auto keys = myChildKeys.find(key);
      if (keys == myChildKeys.end())
        continue;
      if (moved == 0)
        myChildKeys.erase(keys);
      else
        move(keys.value());
    }
  }
  else if (model == mySourceModelPtr.data())
  {
    auto keys = myChildKeys.find(nullptr);
    if (keys != myChildKeys.end())
    {
      if (moved == 0)
        myChildKeys.erase(keys);
      else
        move(keys.value());
    }
  }
  else
  {
    // A grafted model's top level hangs under each of its graft points.
    myChildKeys.clear();
  }
}

void KxQTaskGraftedTreeProxyModel::handleRowsAboutToBeInserted(const QModelIndex &parent, int first,
                                                               int last)
{
  ++myChildKeysSerial;
  flushDataChanged();
  if (mySourceModelPtr == nullptr || myResetDepth > 0)
    return;
  const QList<QModelIndex> parents =
      announcedParents(qobject_cast<QAbstractItemModel *>(sender()), parent);
  for (const QModelIndex &proxyParent : parents)
    beginInsertRows(proxyParent, first, last);
  myPendingAnnouncements.append(parents.size());
}

void KxQTaskGraftedTreeProxyModel::handleRowsAboutToBeRemoved(const QModelIndex &parent, int first,
                                                              int last)
{
  ++myChildKeysSerial;
  flushDataChanged();
  if (mySourceModelPtr == nullptr || myResetDepth > 0)
    return;
  const QList<QModelIndex> parents =
      announcedParents(qobject_cast<QAbstractItemModel *>(sender()), parent);
  int announced = 0;
  for (const QModelIndex &proxyParent : parents)
  {
    const int rows = rowCount(proxyParent);
    if (!KXQ_ASSERT_TEXT(first < rows && last < rows, "start < rows && end < rows", UNIT))
      continue;
    beginRemoveRows(proxyParent, first, last);
    ++announced;
  }
  myPendingAnnouncements.append(announced);
  // Only the removed rows, and the rows under them, can lose their places.
  QSet<Key> removed;
  if (auto *model = qobject_cast<QAbstractItemModel *>(sender()))
    for (int row = first; row <= last; ++row)
      if (void *source = model->index(row, 0, parent).internalPointer())
        for (Key key : keysOfSource(source))
          removed.insert(key);
  myRemovedKeys.append(removed);
}

void KxQTaskGraftedTreeProxyModel::handleRowsInserted(const QModelIndex &parent, int first,
                                                      int last)
{
  forgetChildKeys(qobject_cast<QAbstractItemModel *>(sender()), parent, first, last - first + 1);
  if (mySourceModelPtr == nullptr || myResetDepth > 0 || myPendingAnnouncements.isEmpty())
    return;
  // Rows keep their keys when others arrive: nothing to bring up to date.
  const int announced = myPendingAnnouncements.takeLast();
  for (int i = 0; i < announced; ++i)
    endInsertRows();
  // A goal row refreshes when tasks arrive in one of its lists it does not show.
  if (announced == 0 && parent.isValid() && parent.parent().isValid() &&
      parent.parent().data(IS_TASK_GOAL_ROLE).toBool())
  {
    const QModelIndex goal = parent.parent();
    mapFromSource(goal);
    noteDataChanged(goal, goal);
  }
}

void KxQTaskGraftedTreeProxyModel::handleRowsRemoved(const QModelIndex &parent, int first, int last)
{
  forgetChildKeys(qobject_cast<QAbstractItemModel *>(sender()), parent, first, -(last - first + 1));
  if (mySourceModelPtr == nullptr || myResetDepth > 0 || myPendingAnnouncements.isEmpty())
    return;
  const int announced = myPendingAnnouncements.takeLast();
  if (!myRemovedKeys.isEmpty())
    resync(myRemovedKeys.takeLast());
  else
    resync();
  for (int i = 0; i < announced; ++i)
    endRemoveRows();
}

void KxQTaskGraftedTreeProxyModel::handleDataChanged(const QModelIndex &topLeft,
                                                     const QModelIndex &bottomRight)
{
  if (mySourceModelPtr == nullptr || !topLeft.isValid() || !bottomRight.isValid())
    return;
  auto *model = qobject_cast<QAbstractItemModel *>(sender());
  bool isShown = false;
  for (Key key : keysOfSource(topLeft.internalPointer()))
  {
    const Place *place = recordedPlaceOf(key);
    if (place != nullptr &&
        (model == nullptr || (place->sourceModel.data() == model && sourceIndexOf(key).isValid())))
      isShown = true;
  }
  if (!isShown)
    return;
  if (bottomRight.row() != topLeft.row() && !isRecorded(bottomRight.internalPointer()))
    return;
  noteDataChanged(topLeft, bottomRight);
}

void KxQTaskGraftedTreeProxyModel::noteDataChanged(const QModelIndex &topLeft,
                                                   const QModelIndex &bottomRight)
{
  // Many single changes in one turn (renames, say) reach the views above as
  // one change per run of rows: a sorting proxy then sorts once, not once
  // for each.
  const QModelIndex parentIndex = topLeft.parent();
  for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
  {
    const QModelIndex source =
        row == topLeft.row() ? topLeft : topLeft.model()->index(row, 0, parentIndex);
    if (!source.isValid())
      continue;
    // A row shown in several places changes in each.
    for (Key key : keysOfSource(source.internalPointer()))
    {
      if (recordedPlaceOf(key) == nullptr)
        continue;
      int &lastColumn = myChangedRows[qMakePair(key, row)];
      lastColumn = qMax(lastColumn, bottomRight.column());
    }
  }
  if (myChangedRows.isEmpty() || myIsFlushPosted)
    return;
  myIsFlushPosted = true;
  QMetaObject::invokeMethod(this, "flushDataChanged", Qt::QueuedConnection);
}

void KxQTaskGraftedTreeProxyModel::flushDataChanged()
{
  myIsFlushPosted = false;
  if (myChangedRows.isEmpty())
    return;
  if (myResetDepth > 0)
  {
    myChangedRows.clear();
    return;
  }
  // Rows by parent, in order; each run of neighbours is one change.
  QHash<Key, QMap<int, QPair<Key, int>>> byParent;
  for (auto it = myChangedRows.constBegin(); it != myChangedRows.constEnd(); ++it)
  {
    const Key key = it.key().first;
    if (!sourceIndexOf(key).isValid())
      continue;
    const Place *place = placeOf(key);
    const Key parent = place != nullptr && place->hasParent ? place->recordedParent : nullptr;
    byParent[parent].insert(it.key().second, qMakePair(key, it.value()));
  }
  myChangedRows.clear();
  for (const auto &rows : qAsConst(byParent))
  {
    auto run = rows.constBegin();
    while (run != rows.constEnd())
    {
      auto last = run;
      int lastColumn = run.value().second;
      for (auto next = std::next(run); next != rows.constEnd() && next.key() == last.key() + 1;
           ++next)
      {
        last = next;
        lastColumn = qMax(lastColumn, next.value().second);
      }
      emit dataChanged(createIndex(run.key(), 0, run.value().first),
                       createIndex(last.key(), lastColumn, last.value().first));
      run = std::next(last);
    }
  }
}

void KxQTaskGraftedTreeProxyModel::handleLayoutAboutToBeChanged()
{
  ++myChildKeysSerial;
  myChildKeys.clear();
  flushDataChanged();
  if (myResetDepth > 0)
    return;
  emit layoutAboutToBeChanged();
}

void KxQTaskGraftedTreeProxyModel::handleLayoutChanged()
{
  ++myChildKeysSerial;
  myChildKeys.clear();
  if (myResetDepth > 0)
    return;
  // The rows keep standing for the same tasks, wherever their rows went.
  QModelIndexList from;
  QModelIndexList to;
  for (const QModelIndex &index : persistentIndexList())
  {
    const Key key = keyOf(index);
    if (recordedPlaceOf(key) == nullptr)
      continue;
    const QModelIndex source = sourceIndexOf(key);
    const QModelIndex moved =
        source.isValid() ? createIndex(source.row(), index.column(), index.internalPointer())
                         : QModelIndex();
    if (moved == index)
      continue;
    from.append(index);
    to.append(moved);
  }
  resync();
  changePersistentIndexList(from, to);
  emit layoutChanged();
}

void KxQTaskGraftedTreeProxyModel::handleSourceModelDestroyed(QObject *object)
{
  // The guarded pointer is already cleared when the source goes.
  if (object != nullptr && (mySourceModelPtr.isNull() || object == mySourceModelPtr.data()))
    setSourceModel(nullptr);
}

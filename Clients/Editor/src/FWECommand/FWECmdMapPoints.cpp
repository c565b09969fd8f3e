#include "FWECommand/FWECmdMapPoints.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapTile.h"

#include <algorithm>

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWECmdMapPoints";
}

FWECmdMapPoints::FWECmdMapPoints(KxQMap *map, const QString &text)
    : FWECommand(text, MAP_DATA), myMap(map)
{
}

FWECmdMapPoints::~FWECmdMapPoints() = default;

FWECmdMapPointsErase::FWECmdMapPointsErase(KxQMap *map, const KxQDoubleRect &eraserRect)
    : QObject(nullptr), FWECmdMapPoints(map, tr("Erase map points")), myIsNotifyOnUndo(false),
      myIsFinal(false), myIsTileMode(true), myIsFull(false), myWasPointDataEdited(false),
      myIsSavedSinceExecute(false), myEraserRect(eraserRect)
{
  if (map != nullptr && map->mapData() != nullptr)
  {
    connect(map->mapData(), SIGNAL(pointsChanged(int)), this,
            SLOT(handleMapDataPointsChanged(int)));
    connect(map->mapData(), SIGNAL(saveComplete(bool, QString)), this,
            SLOT(handleMapDataSaved(bool)));
  }
}

FWECmdMapPointsErase::~FWECmdMapPointsErase() = default;

void FWECmdMapPointsErase::addTilePoints(KxQMapTile *mapTile, const QPolygon &points)
{
  if (!KXQ_ASSERT_TEXT((mapTile != nullptr) && (!points.isEmpty()),
                       "(mapTile != NULL) && (!points.isEmpty())", UNIT))
    return;
  TileEntries &list = myTileRecord[mapTile->name()];
  list.append(qMakePair(QPointer<KxQMapTile>(mapTile), points));
  if (!myIsFull && list.size() > FULL_ENTRY_COUNT)
    myIsFull = true;
}

void FWECmdMapPointsErase::addPoints(const QPolygon &points, const char *scanType)
{
  handleMapDataPointsChanged(0);
  myPointRecord[QString::fromUtf8(scanType)] += points;
}

void FWECmdMapPointsErase::setNotifyOnUndo(bool notify)
{
  myIsNotifyOnUndo = notify;
}

void FWECmdMapPointsErase::setFinal(bool isFinal)
{
  myIsFinal = isFinal;
}

void FWECmdMapPointsErase::handleMapDataSaved(bool isSuccess)
{
  if (isSuccess)
    myIsSavedSinceExecute = true;
}

int FWECmdMapPointsErase::id() const
{
  return ID;
}

void FWECmdMapPointsErase::handleMapDataPointsChanged(int changeType)
{
  Q_UNUSED(changeType);
  if (!myIsTileMode)
    return;
  for (auto it = myTileRecord.begin(); it != myTileRecord.end(); ++it)
  {
    QPolygon &points = myPointRecord[it.key()];
    for (const auto &entry : it.value())
      points += entry.second;
    // Nested tiles hold the same point: the map data held it once.
    std::sort(points.begin(), points.end(),
              [](const QPoint &a, const QPoint &b)
              { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
  }
  myIsTileMode = false;
  myTileRecord.clear();
}

void FWECmdMapPointsErase::execute()
{
  if (!KXQ_ASSERT_TEXT(myMap != nullptr, "myMap != NULL", UNIT))
    return;
  KxQMapData *mapData = myMap->mapData();
  if (mapData != nullptr)
    myWasPointDataEdited = mapData->isEdited(KxQMapData::POINT_DATA);
  myIsSavedSinceExecute = false;
  if (myIsTileMode)
  {
    for (auto it = myTileRecord.begin(); it != myTileRecord.end(); ++it)
      for (const auto &entry : it.value())
        if (entry.first)
          entry.first->hidePoints(entry.second);
    return;
  }
  if (mapData == nullptr)
    return;
  // One announcement for the whole change, after its last scan type.
  for (auto it = myPointRecord.begin(); it != myPointRecord.end(); ++it)
    mapData->changePoints(QPolygon(), QVector<QPoint>(it.value().begin(), it.value().end()),
                          it.key().toUtf8().constData(),
                          myIsFinal && std::next(it) == myPointRecord.end());
  mapData->setEdited(KxQMapData::POINT_DATA, true);
}

void FWECmdMapPointsErase::unexecute()
{
  if (myIsTileMode)
  {
    for (auto it = myTileRecord.begin(); it != myTileRecord.end(); ++it)
      for (const auto &entry : it.value())
        if (entry.first)
          entry.first->restorePoints(entry.second);
    return;
  }
  KxQMapData *mapData = myMap != nullptr ? myMap->mapData() : nullptr;
  if (mapData == nullptr)
    return;
  for (auto it = myPointRecord.begin(); it != myPointRecord.end(); ++it)
    mapData->changePoints(it.value(), QVector<QPoint>(), it.key().toUtf8().constData(),
                          myIsNotifyOnUndo && std::next(it) == myPointRecord.end());
  // After a save the file holds the erased state: the points are written
  // again.
  mapData->setEdited(KxQMapData::POINT_DATA, myWasPointDataEdited || myIsSavedSinceExecute);
}

bool FWECmdMapPointsErase::mergeWith(const QUndoCommand *other)
{
  const auto *erase = dynamic_cast<const FWECmdMapPointsErase *>(other);
  if (erase == nullptr)
    return false;
  if (!KXQ_ASSERT_TEXT(myMap != nullptr, "myMap", UNIT))
    return false;
  if (erase->myMap != myMap)
    return false;
  bool otherHasPoints = false;
  for (const TileEntries &list : erase->myTileRecord)
    otherHasPoints = otherHasPoints || !list.isEmpty();
  if (erase->myIsFinal && !otherHasPoints)
  {
    myIsFinal = true;
    return true;
  }
  if (myIsFull)
    return false;
  for (auto it = erase->myTileRecord.begin(); it != erase->myTileRecord.end(); ++it)
  {
    if (!myIsTileMode)
    {
      for (const auto &entry : it.value())
        myPointRecord[it.key()] += entry.second;
      continue;
    }
    TileEntries &list = myTileRecord[it.key()];
    list += it.value();
    if (!myIsFull && list.size() > FULL_ENTRY_COUNT)
      myIsFull = true;
  }
  return true;
}

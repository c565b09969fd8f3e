#include "FWEMap/FWEMap.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPoly3dCircles.h"
#include "KxQMap/KxQMapPolyDots.h"
#include "KxQMap/KxQMapPolySegments.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapRobot.h"
#include "KxQMap/KxQMapTile.h"
#include "KxQMap/KxQMapTileCache.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace
{
const char *UNIT = "src/FWEMap/FWEMap";

KxQDoubleRect fweMapNormalised(double x1, double y1, double x2, double y2)
{
  return KxQDoubleRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}
} // namespace

FWEMap::FWEMap(QObject *parent, const char *name)
    : KxQMap(nullptr, parent, name, false, CREATE_ALL), myDataMinX(0), myDataMinY(0), myDataMaxX(0),
      myDataMaxY(0), myGridMinX(0), myGridMinY(0), myGridMaxX(0), myGridMaxY(0),
      myIsGridMade(false), myLatticeX(0), myLatticeY(0), myTileRowCount(0), myTileColCount(0),
      myTileWidth(TILE_WIDTH), myTileHeight(TILE_HEIGHT), myRobotItem(nullptr), myDotsItem(nullptr),
      mySegmentsItem(nullptr), myCirclesItem(nullptr), myIsTileBoundsReset(false), myDrawTime(0),
      myDisplayMode(0)
{
  myTileListsByScanType.insert(QString(), new QList<KxQMapTile *>());
}

FWEMap::~FWEMap()
{
  // The tiles are children of the scene and go with it.
  deleteBlocks();
  qDeleteAll(myTileListsByScanType);
  myTileListsByScanType.clear();
}

KxQDoubleRect FWEMap::dataBounds() const
{
  return fweMapNormalised(myDataMinX, myDataMinY, myDataMaxX, myDataMaxY);
}

KxQDoubleRect FWEMap::gridBounds() const
{
  return fweMapNormalised(myGridMinX, myGridMinY, myGridMaxX, myGridMaxY);
}

KxQMapTile *FWEMap::tileAt(int row, int col) const
{
  if (!myIsGridMade || row < 0 || row >= myTileRowCount || col < 0 || col >= myTileColCount)
    return nullptr;
  KxQMapTile *const *slot = cellSlot(row, col);
  return slot != nullptr ? *slot : nullptr;
}

namespace
{
quint64 blockKey(qint64 blockRow, qint64 blockCol)
{
  return (quint64(quint32(qint32(blockRow))) << 32) | quint32(qint32(blockCol));
}
} // namespace

KxQMapTile *const *FWEMap::cellSlot(qint64 row, qint64 col) const
{
  // The cell's place on the lattice.
  const qint64 i = row + (qint64(myGridMinX) - myLatticeX) / myTileWidth;
  const qint64 j = col + (qint64(myGridMinY) - myLatticeY) / myTileHeight;
  KxQMapTile **block = myTileBlocks.value(blockKey(i >> BLOCK_SHIFT, j >> BLOCK_SHIFT), nullptr);
  if (block == nullptr)
    return nullptr;
  return block + ((i & (BLOCK_SIDE - 1)) << BLOCK_SHIFT) + (j & (BLOCK_SIDE - 1));
}

KxQMapTile **FWEMap::cellSlot(qint64 row, qint64 col, bool isMade)
{
  const qint64 i = row + (qint64(myGridMinX) - myLatticeX) / myTileWidth;
  const qint64 j = col + (qint64(myGridMinY) - myLatticeY) / myTileHeight;
  KxQMapTile **&block = myTileBlocks[blockKey(i >> BLOCK_SHIFT, j >> BLOCK_SHIFT)];
  if (block == nullptr)
  {
    if (!isMade)
    {
      myTileBlocks.remove(blockKey(i >> BLOCK_SHIFT, j >> BLOCK_SHIFT));
      return nullptr;
    }
    block = new KxQMapTile *[size_t(BLOCK_SIDE * BLOCK_SIDE)]();
  }
  return block + ((i & (BLOCK_SIDE - 1)) << BLOCK_SHIFT) + (j & (BLOCK_SIDE - 1));
}

void FWEMap::deleteBlocks()
{
  for (KxQMapTile **block : qAsConst(myTileBlocks))
    delete[] block;
  myTileBlocks.clear();
}

int FWEMap::tileCount(const QString &scanTypeName) const
{
  QList<KxQMapTile *> *list = myTileListsByScanType.value(scanTypeName, nullptr);
  return list != nullptr ? list->size() : 0;
}

// ---------------------------------------------------------------- grid

void FWEMap::allocateGrid(int minX, int minY, int maxX, int maxY)
{
  myGridMinX = minX;
  myGridMinY = minY;
  myGridMaxX = maxX;
  myGridMaxY = maxY;
  myTileRowCount = int((qint64(maxX) - minX + 1) / myTileWidth + 1);
  myTileColCount = int((qint64(maxY) - minY + 1) / myTileHeight + 1);
  if (!myIsGridMade)
  {
    myLatticeX = minX;
    myLatticeY = minY;
    myIsGridMade = true;
  }
}

bool FWEMap::setTileGridBounds(int minX, int minY, int maxX, int maxY)
{
  if (myIsGridMade)
    return false;
  myDataMinX = minX;
  myDataMinY = minY;
  myDataMaxX = maxX;
  myDataMaxY = maxY;
  allocateGrid(minX, minY, maxX, maxY);
  return true;
}

bool FWEMap::reserveTileGrid(int minX, int minY, int maxX, int maxY)
{
  if (!myIsGridMade)
    return false;
  if (minX < myGridMinX || minY < myGridMinY)
    growGrid(std::min(minX, myGridMinX), std::min(minY, myGridMinY));
  if (maxX > myGridMaxX || maxY > myGridMaxY)
    growGrid(std::max(maxX, myGridMaxX), std::max(maxY, myGridMaxY));
  return true;
}

void FWEMap::growGrid(int x, int y)
{
  const double oldMinX = std::min(myGridMinX, myGridMaxX);
  const double oldMaxX = std::max(myGridMinX, myGridMaxX);
  const double oldMinY = std::min(myGridMinY, myGridMaxY);
  const double oldMaxY = std::max(myGridMinY, myGridMaxY);

  double minX = oldMinX, maxX = oldMaxX, minY = oldMinY, maxY = oldMaxY;
  if (x < minX)
    minX = x - (maxX - x + 1) * 0.25;
  else if (x > maxX)
    maxX = x + (x - minX + 1) * 0.25;
  if (y < minY)
    minY = y - (maxY - y + 1) * 0.25;
  else if (y > maxY)
    maxY = y + (y - minY + 1) * 0.25;
  const double mx = (maxX - minX + 1) * 0.25;
  minX -= mx;
  maxX += mx;
  const double my = (maxY - minY + 1) * 0.25;
  minY -= my;
  maxY += my;
  // The lower sides stay on the old tiles' boundaries, so that the old
  // rows and columns move by whole tiles. Growth by less than one tile
  // (k = 0) also moves the side one tile down.
  const int kx = int(oldMinX - minX) / myTileWidth;
  if (kx >= 0)
    minX = oldMinX - (kx + 1) * double(myTileWidth);
  const int ky = int(oldMinY - minY) / myTileHeight;
  if (ky >= 0)
    minY = oldMinY - (ky + 1) * double(myTileHeight);

  // The tiles stay in their blocks: only the grid's bounds change.
  allocateGrid(int(minX), int(minY), int(maxX), int(maxY));
}

void FWEMap::resetGrid()
{
  myIsGridMade = false;
  myTileRowCount = 0;
  myTileColCount = 0;
  for (QList<KxQMapTile *> *list : qAsConst(myTileListsByScanType))
    list->clear();
  deleteBlocks();
}

void FWEMap::absorbTileBounds(const KxQDoubleRect &rect)
{
  if (myIsTileBoundsReset || KxQ::isZeroBounds(myTileBounds))
  {
    myTileBounds = rect;
    myIsTileBoundsReset = false;
  }
  else
    myTileBounds = myTileBounds.united(rect);
}

bool FWEMap::addPoint(const QPoint &point, const QString &scanTypeName)
{
  const int x = point.x();
  const int y = point.y();
  bool isInside = true;
  if (x < myDataMinX || x > myDataMaxX || y < myDataMinY || y > myDataMaxY)
  {
    isInside = false;
    if (x < myDataMinX)
      myDataMinX = x;
    else if (x > myDataMaxX)
      myDataMaxX = x;
    if (y < myDataMinY)
      myDataMinY = y;
    else if (y > myDataMaxY)
      myDataMaxY = y;
    if (myIsGridMade && (x < myGridMinX || x > myGridMaxX || y < myGridMinY || y > myGridMaxY))
      growGrid(x, y);
  }
  if (!myIsGridMade)
    return isInside;
  const qint64 dx = qint64(x) - myGridMinX;
  const qint64 dy = qint64(y) - myGridMinY;
  if (dx < 0 || dy < 0)
    return isInside;
  const qint64 row = dx / myTileWidth;
  const qint64 col = dy / myTileHeight;
  if (row >= myTileRowCount || col >= myTileColCount)
    return isInside;
  KxQMapTile *&tile = *cellSlot(row, col, true);
  if (tile == nullptr)
  {
    const double cx = double(myGridMinX) + double(myTileWidth) * row;
    const double cy = double(myGridMinY) + double(myTileHeight) * col;
    tile = new KxQMapTile(KxQDoubleRect(cx, cy, cx + myTileWidth, cy + myTileHeight), 0,
                          SCAN_TILE_LAYER, scanTypeName);
    tile->addPoint(point, true);
    tile->show();
    QList<KxQMapTile *> *list = myTileListsByScanType.value(scanTypeName, nullptr);
    if (list == nullptr)
    {
      list = new QList<KxQMapTile *>();
      myTileListsByScanType.insert(scanTypeName, list);
    }
    list->append(tile);
    KxQMap::addItem(tile, SCAN_TILE_LAYER);
  }
  else
    tile->addPoint(point, true);
  absorbTileBounds(tile->boundingRect());
  return isInside;
}

bool FWEMap::addPoints(const QPolygon &points, const QString &scanTypeName)
{
  // The common case, a point inside the data bounds and an existing tile,
  // goes straight to the tile; the tile bounds take the tile's rectangle
  // once per run of points in one tile (it only grows within a run).
  bool isAllInside = true;
  KxQMapTile *runTile = nullptr;
  qint64 runRow = -1, runCol = -1;
  const auto endRun = [&]
  {
    if (runTile != nullptr)
      absorbTileBounds(runTile->boundingRect());
    runTile = nullptr;
  };
  for (const QPoint &point : points)
  {
    const int x = point.x();
    const int y = point.y();
    KxQMapTile *tile = nullptr;
    if (myIsGridMade && x >= myDataMinX && x <= myDataMaxX && y >= myDataMinY && y <= myDataMaxY)
    {
      const qint64 dx = qint64(x) - myGridMinX;
      const qint64 dy = qint64(y) - myGridMinY;
      if (dx < 0 || dy < 0)
        continue;
      const qint64 row = dx / myTileWidth;
      const qint64 col = dy / myTileHeight;
      if (row >= myTileRowCount || col >= myTileColCount)
        continue;
      if (runTile != nullptr && row == runRow && col == runCol)
        tile = runTile;
      else if (KxQMapTile *const *slot = const_cast<const FWEMap *>(this)->cellSlot(row, col))
        tile = *slot;
      if (tile != nullptr)
      {
        runRow = row;
        runCol = col;
      }
    }
    if (tile == nullptr)
    {
      endRun();
      if (!addPoint(point, scanTypeName))
        isAllInside = false;
      continue;
    }
    if (tile != runTile)
    {
      endRun();
      runTile = tile;
    }
    tile->addPoint(point, true);
  }
  endRun();
  return isAllInside;
}

void FWEMap::repaintTileBounds()
{
  if (!KxQ::isZeroBounds(myTileBounds))
    updateViews(myTileBounds);
  myIsTileBoundsReset = true;
}

void FWEMap::clearTilePoints()
{
  int next = 0;
  clearTilePoints(&next, std::numeric_limits<int>::max());
}

bool FWEMap::clearTilePoints(int *next, int count)
{
  if (myTileListsByScanType.isEmpty())
    return true;
  int at = 0; // the position of the list's first tile
  int left = std::max(count, 0);
  for (auto it = myTileListsByScanType.constBegin(); it != myTileListsByScanType.constEnd(); ++it)
  {
    if (!KXQ_ASSERT_TEXT(it.value() != nullptr, "tileList != NULL", UNIT))
      continue;
    const QList<KxQMapTile *> &tiles = *it.value();
    for (int k = std::max(*next - at, 0); k < tiles.size(); ++k)
    {
      if (left == 0)
      {
        *next = at + k;
        return false;
      }
      tiles.at(k)->clear();
      --left;
    }
    at += tiles.size();
  }
  *next = at;
  myIsTileBoundsReset = false;
  myTileBounds = dataBounds();
  return true;
}

void FWEMap::setTileDisplayMode(int mode)
{
  if (mode == myDisplayMode)
    return;
  myDisplayMode = mode;
  KxQMapItem *items[2] = {myRobotItem, myDotsItem};
  for (KxQMapItem *item : items)
  {
    if (item == nullptr)
      continue;
    if (mode == 0)
      item->setVisible(true);
    else if (mode == 1 || mode == 2)
      item->setVisible(false);
    else if (mode == 3)
      removeItem(item, true);
  }
}

KxQDoubleRect FWEMap::tileBounds()
{
  if (myDisplayMode == 0)
    return dataBounds();
  return itemsBoundingRect(-100, nullptr);
}

// ---------------------------------------------------------------- items

void FWEMap::forgetSpecialItems()
{
  myRobotItem = nullptr;
  myDotsItem = nullptr;
  mySegmentsItem = nullptr;
  myCirclesItem = nullptr;
}

bool FWEMap::addItem(KxQMapItem *item, int layerId)
{
  if (auto *coordItem = qobject_cast<KxQMapCoordItem *>(item))
  {
    if (myRobotItem == nullptr && qobject_cast<KxQMapRobot *>(item) != nullptr)
      myRobotItem = static_cast<KxQMapRobot *>(item);
    else if (myDotsItem == nullptr && qobject_cast<KxQMapPolyDots *>(item) != nullptr)
      myDotsItem = static_cast<KxQMapPolyDots *>(item);
    else if (mySegmentsItem == nullptr && qobject_cast<KxQMapPolySegments *>(item) != nullptr)
      mySegmentsItem = static_cast<KxQMapPolySegments *>(item);
    else if (myCirclesItem == nullptr && qobject_cast<KxQMapPoly3dCircles *>(item) != nullptr)
      myCirclesItem = static_cast<KxQMapPoly3dCircles *>(item);
    KxQMapData *data = mapData();
    const QString type = coordItem->type();
    const QString name = coordItem->tag();
    if (data != nullptr && !name.isEmpty() && data->prototypeMgr() != nullptr &&
        data->prototypeMgr()->isMapDataItem(type))
      myItemsByName.insert(name, coordItem);
  }
  return KxQMap::addItem(item, layerId);
}

bool FWEMap::removeItem(KxQMapItem *item, bool deleteItem)
{
  if (item != nullptr)
  {
    if (item == myRobotItem)
      myRobotItem = nullptr;
    else if (item == myDotsItem)
      myDotsItem = nullptr;
    else if (item == mySegmentsItem)
      mySegmentsItem = nullptr;
    else if (item == myCirclesItem)
      myCirclesItem = nullptr;
    if (auto *coordItem = qobject_cast<KxQMapCoordItem *>(item))
    {
      const QString name = coordItem->tag();
      if (!name.isEmpty() && myItemsByName.value(name) == coordItem)
        myItemsByName.remove(name);
    }
  }
  return KxQMap::removeItem(item, deleteItem);
}

KxQMapCoordItem *FWEMap::findItem(const QString &name, const QString &type, int option)
{
  KxQMapData *data = mapData();
  if (data != nullptr && !type.isEmpty() && data->prototypeMgr() != nullptr &&
      data->prototypeMgr()->isMapDataItem(type))
    return myItemsByName.value(name, nullptr);
  return findItemByTag(name, type, option, -100);
}

void FWEMap::setMapData(KxQMapData *mapData, ObjectCreation createType)
{
  if (mapData != this->mapData())
  {
    forgetSpecialItems();
    myItemsByName.clear();
    // The base deletes the tiles with the other items of the data layers.
    resetGrid();
  }
  KxQMap::setMapData(mapData, createType);
}

void FWEMap::handleMapDataDestroyed()
{
  qDebug("FWEMap::handleMapDataDestroyed() called");
  forgetSpecialItems();
  myItemsByName.clear();
  resetGrid();
  KxQMap::handleMapDataDestroyed();
  qDebug("FWEMap::handleMapDataDestroyed() complete");
}

bool FWEMap::createMapTiles(TileListMap *tileLists)
{
  if (myDisplayMode != 0)
  {
    for (QList<KxQMapTile *> *list : qAsConst(myTileListsByScanType))
      list->clear();
    qDebug("FWEMap::createMapTiles() cleared old tile list map");
    resetGrid();
  }
  if (tileLists != nullptr && tileLists != &myTileListsByScanType)
  {
    for (auto it = tileLists->constBegin(); it != tileLists->constEnd(); ++it)
    {
      QList<KxQMapTile *> *list = myTileListsByScanType.value(it.key(), nullptr);
      if (list == nullptr)
      {
        list = new QList<KxQMapTile *>();
        myTileListsByScanType.insert(it.key(), list);
      }
      if (it.value() != nullptr)
        *list = *it.value();
    }
  }
  if (myDisplayMode != 0)
    return KxQMap::createMapTiles(tileLists);
  return true;
}

void FWEMap::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level,
                  KxQHasMapLayerInfo *layerInfo, bool includeHidden)
{
  QElapsedTimer clock;
  clock.start();
  // The view paints itself directly: the many tiles a new scan leaves as
  // they were come from the pictures its tile cache makes on workers, and
  // only the changed ones are drawn point by point.
  KxQMapTileCache *cache = nullptr;
  auto *widget = dynamic_cast<KxQMapViewWidget *>(view);
  if (widget != nullptr && painter != nullptr && painter->device() == widget &&
      view->activeTileCache() == nullptr)
  {
    cache = view->tileCache();
    cache->beginPass(false);
  }
  KxQMap::draw(view, rect, painter, level, layerInfo, includeHidden);
  if (cache != nullptr)
    cache->endPass();
  myDrawTime += int(clock.elapsed());
}

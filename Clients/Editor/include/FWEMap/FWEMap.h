#ifndef FWEMAP_H
#define FWEMAP_H

#include "KxQCore/KxQDoubleRect.h"
#include "KxQMap/KxQMap.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPolygon>
#include <QString>

#include <atomic>

class KxQMapCoordItem;
class KxQMapPoly3dCircles;
class KxQMapPolyDots;
class KxQMapPolySegments;
class KxQMapRobot;
class KxQMapTile;

/// The map scene of the scan windows. While a scan log is registered the
/// scan points arrive one by one and are kept in a grid of tiles that grows
/// as the points spread, so that only the newly touched area is repainted.
/// Once the scan is previewed or promoted it behaves as a plain map scene.
class FWEMap : public KxQMap
{
  Q_OBJECT

public:
  enum
  {
    TILE_WIDTH = 300,
    TILE_HEIGHT = 500,
    SCAN_TILE_LAYER = -70
  };

  explicit FWEMap(QObject *parent = nullptr, const char *name = nullptr);
  ~FWEMap() override;

  void setMapData(KxQMapData *mapData, ObjectCreation createType) override;
  bool addItem(KxQMapItem *item, int layerId) override;
  bool removeItem(KxQMapItem *item, bool deleteItem) override;
  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level,
            KxQHasMapLayerInfo *layerInfo, bool includeHidden) override;
  using KxQMap::createMapTiles;
  bool createMapTiles(TileListMap *tileLists) override;
  /// Named items of map data types from the index; else the base search.
  virtual KxQMapCoordItem *findItem(const QString &name, const QString &type, int option);
  /// Mode 0: the extent of the points; otherwise the items' bounds.
  virtual KxQDoubleRect tileBounds();

  /// Allocates the grid over the bounds; false when a grid exists.
  bool setTileGridBounds(int minX, int minY, int maxX, int maxY);
  /// Grows an existing grid at once to hold the rectangle (points to come),
  /// instead of step by step as they are added; the data bounds stay.
  /// False when there is no grid yet.
  bool reserveTileGrid(int minX, int minY, int maxX, int maxY);
  /// True when the point lay inside the bounds already.
  bool addPoint(const QPoint &point, const QString &scanTypeName = QString());
  /// addPoint for each point in order; true when all lay inside already.
  bool addPoints(const QPolygon &points, const QString &scanTypeName = QString());
  /// Repaints the area touched since the last call.
  void repaintTileBounds();
  /// Drops every tile's points; the tile bounds become the data bounds.
  void clearTilePoints();
  /// clearTilePoints a part at a time: at most `count` tiles from `*next`
  /// on (in the order of the tile lists), `*next` moved past them; true
  /// once none is left, the tile bounds then the data bounds.
  bool clearTilePoints(int *next, int count);
  void setTileDisplayMode(int mode);
  int tileDisplayMode() const { return myDisplayMode; }

  KxQMapRobot *robotItem() const { return myRobotItem; }
  KxQMapPolyDots *dotsItem() const { return myDotsItem; }
  KxQMapPolySegments *segmentsItem() const { return mySegmentsItem; }
  KxQMapPoly3dCircles *circlesItem() const { return myCirclesItem; }

  KxQDoubleRect dataBounds() const;
  KxQDoubleRect gridBounds() const;
  int tileRowCount() const { return myTileRowCount; }
  int tileColCount() const { return myTileColCount; }
  /// The tile of a grid cell, or null.
  KxQMapTile *tileAt(int row, int col) const;
  int tileCount(const QString &scanTypeName = QString()) const;
  int drawTime() const { return myDrawTime; }

protected slots:
  void handleMapDataDestroyed() override;

private:
  /// The grid's cells are kept in blocks of BLOCK_SIDE x BLOCK_SIDE on a
  /// lattice fixed by the first grid, made as tiles come: a grown grid
  /// keeps its tiles where they were and copies nothing.
  enum
  {
    BLOCK_SHIFT = 5,
    BLOCK_SIDE = 1 << BLOCK_SHIFT
  };
  /// The slot of grid cell (row, col) (inside the grid), its block made
  /// when asked for; null when not made.
  KxQMapTile **cellSlot(qint64 row, qint64 col, bool isMade);
  KxQMapTile *const *cellSlot(qint64 row, qint64 col) const;
  void deleteBlocks();
  void allocateGrid(int minX, int minY, int maxX, int maxY);
  void growGrid(int x, int y);
  void resetGrid();
  void forgetSpecialItems();
  void absorbTileBounds(const KxQDoubleRect &rect);

  int myDataMinX;
  int myDataMinY;
  int myDataMaxX;
  int myDataMaxY;
  int myGridMinX;
  int myGridMinY;
  int myGridMaxX;
  int myGridMaxY;
  bool myIsGridMade;
  /// The first grid's lower corner: every cell lies a whole number of
  /// tiles from it.
  int myLatticeX;
  int myLatticeY;
  QHash<quint64, KxQMapTile **> myTileBlocks;
  int myTileRowCount;
  int myTileColCount;
  int myTileWidth;
  int myTileHeight;
  QMap<QString, QList<KxQMapTile *> *> myTileListsByScanType;
  KxQMapRobot *myRobotItem;
  KxQMapPolyDots *myDotsItem;
  KxQMapPolySegments *mySegmentsItem;
  KxQMapPoly3dCircles *myCirclesItem;
  QMap<QString, KxQMapCoordItem *> myItemsByName;
  KxQDoubleRect myTileBounds;
  bool myIsTileBoundsReset;
  /// Drawn on the GUI thread, read by the scan engine's thread for its log.
  std::atomic<int> myDrawTime;
  int myDisplayMode;
};

#endif // FWEMAP_H

#ifndef KXQMAP_H
#define KXQMAP_H

#include "KxQCore/KxQDestroyable.h"
#include "KxQCore/KxQDoubleRect.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <mutex>

class KxQCoordDataSubject;
class KxQHasMapLayerInfo;
class KxQMapCoordItem;
class KxQMapCoordItemUpdater;
class KxQMapData;
class KxQMapItem;
class KxQMapItemVisitor;
class KxQMapRobot;
class KxQMapTile;
class KxQMapTileCreatorHelper;
class KxQMapUserPrefs;
class KxQMapView;
class QImage;
class QPainter;
class QRect;
class QTimer;
class QTransform;
struct KxQMapLayerPicture;
struct KxQMapPrivate;

/// The scene of one map data model: one item per shown map object, cloned
/// from its type's prototype, the scan tiles, numbered layers, selection and
/// marking, hit tests, the attached views and what they must repaint.
/// Everything runs on the GUI thread; building the tiles yields to the event
/// loop, so the scene, its data and its binding may change mid-build.
class KxQMap : public QObject, public KxQDestroyable
{
  Q_OBJECT

public:
  /// What createMapItems builds (bits).
  enum ObjectCreation
  {
    CREATE_POINT_TILES = 1,
    CREATE_DATA_LINES = 2,
    CREATE_MAP_DATA_ITEMS = 4,
    CREATE_OTHER_ITEMS = 8,
    CREATE_ALL = 255
  };

  enum
  {
    MIN_TILE_ROW_COUNT = 3,
    MIN_TILE_COL_COUNT = 3,
    /// Sent by the tile creator when the point tiles are built.
    TILES_READY_EVENT_CODE = 89345,
    /// Posted by other threads that changed what the scene shows.
    UPDATE_EVENT_CODE = 89346
  };

  typedef QMap<QString, QList<KxQMapTile *> *> TileListMap;

  explicit KxQMap(KxQMapData *mapData = nullptr, QObject *parent = nullptr,
                  const char *name = nullptr, bool freePointsAfterTiles = false,
                  ObjectCreation createType = CREATE_ALL);
  ~KxQMap() override;

  static bool isDataLineItemLayer(int layerId) { return layerId >= -40 && layerId <= -31; }
  static bool isDataLineTileLayer(int layerId) { return layerId >= -30 && layerId <= -21; }
  static bool isTileLayer(int layerId)
  {
    return (layerId >= -70 && layerId <= -51) || isDataLineTileLayer(layerId);
  }

  /// Deleted later; a scene that is building its tiles refuses and a later
  /// call deletes it.
  virtual void destroy();
  void destroyLater() override { destroy(); }

  virtual bool isAwake();
  virtual KxQMapData *mapData();
  /// Drops the items of the old data and builds those of the new.
  virtual void setMapData(KxQMapData *mapData, ObjectCreation createType);
  virtual void setMapDataLater(KxQMapData *mapData);
  virtual KxQMapUserPrefs *userPrefs(bool readState);

  /// Refused (false) for a null item, an item of a scene, or layer <= -100.
  virtual bool addItem(KxQMapItem *item, int layerId);
  /// Whether the item was in this scene and has been taken out (and
  /// deleted later with deleteItem).
  virtual bool removeItem(KxQMapItem *item, bool deleteItem);
  virtual bool deleteItem(KxQMapItem *item);
  virtual bool takeItem(KxQMapItem *item);
  virtual bool addUpdater(KxQMapCoordItemUpdater *updater);
  virtual bool removeUpdater(KxQMapCoordItemUpdater *updater);
  virtual void lock();
  virtual void unlock();
  /// Every item of the layer (of every layer for -100), in drawing order.
  virtual void visitItems(KxQMapItemVisitor *visitor, int layerId);

  // Selection, marking and finding
  virtual KxQMapCoordItem *selectOnly(KxQMapItem *item, bool emitSignal);
  virtual KxQMapCoordItem *selectItem(KxQMapItem *item, bool emitSignal,
                                      KxQMapCoordItem *afterItem = nullptr, bool append = true);
  virtual bool deselectItem(KxQMapItem *item, bool emitSignal);
  virtual void clearSelection(bool emitSignal);
  virtual int selectedCount();
  virtual QList<KxQMapCoordItem *> selectedItems();
  virtual QList<KxQCoordDataSubject *> selectedSubjects();
  /// Rubber band: the pickable items inside rect become the selection.
  virtual int selectItemsInRect(KxQMapView *view, const KxQDoubleRect &rect, bool requireEditable,
                                bool includeMapDataItems);
  virtual KxQMapItem *markItem(KxQMapItem *item);
  virtual void clearMarked();
  /// The topmost pickable item meeting rect; with afterItem, the next one
  /// below it.
  virtual KxQMapItem *findItem(KxQMapView *view, const KxQDoubleRect &rect, bool requireEditable,
                               bool includeTileLayers, KxQMapItem *afterItem, bool requireTag);
  /// What a mouse move asks of the items under the pointer, in one walk:
  /// hover is what findItem(view, hoverRect, true, false, nullptr, false)
  /// gives; tips are the items that findItem gives one after another for
  /// tipRect (which holds hoverRect), each asked with the one before as
  /// afterItem and without requiring editable items, at most maxTips. A
  /// large map's data lines are among the tips only where they have items
  /// (the others have no tips).
  struct PointerItems
  {
    KxQMapItem *hover = nullptr;
    QList<KxQMapItem *> tips;
  };
  PointerItems findPointerItems(KxQMapView *view, const KxQDoubleRect &hoverRect,
                                const KxQDoubleRect &tipRect, int maxTips);
  /// The items findPointerItems has tested below the UI layer and the
  /// selection so far, in every scene.
  static quint64 pointerItemsTested();
  /// A negative maxItemCount means no limit.
  virtual QList<KxQMapCoordItem *> findAllIntersectingItems(KxQMapView *view,
                                                            const KxQDoubleRect &rect,
                                                            bool requireEditable,
                                                            KxQMapItem *afterItem, bool requireTag,
                                                            bool includeSelected, int maxItemCount);
  virtual KxQMapCoordItem *findItemById(int objectId);
  virtual KxQMapCoordItem *findItemByTag(const QString &tag, const QString &type, int robotId,
                                         int layerId);
  /// The robot item of a robot (behind its proxies), on any layer; null
  /// when the scene has none.
  virtual KxQMapRobot *findRobotItem(int robotId);
  virtual QList<KxQMapTile *> tilesInRect(const KxQDoubleRect &rect, void *exclude);
  virtual QList<KxQMapCoordItem *> itemsOfType(const QString &type);
  virtual bool removeRobotItems(int robotId);
  virtual bool isItemPickable(KxQMapItem *item, KxQMapView *view, bool requireEditable,
                              bool requireTag);

  virtual bool addMapView(KxQMapView *view);
  virtual bool removeMapView(KxQMapView *view);
  virtual QList<KxQMapView *> mapViews();
  virtual bool isShownInAnyView();
  virtual QList<int> layerIds();
  virtual bool hasPoints();
  virtual QString scanTypeOfLayer(int layerId);
  /// The items of a layer (empty for a missing one).
  QList<KxQMapItem *> layerItems(int layerId) const;

  // Drawing and repaints
  virtual void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level,
                    KxQHasMapLayerInfo *layerInfo, bool includeHidden);
  virtual void drawBackground(KxQMapView *view, const KxQDoubleRect &rect,
                              const KxQDoubleRect &extraRect, bool useExtraRect, QPainter *painter,
                              int level, KxQHasMapLayerInfo *layerInfo);
  virtual void drawForeground(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                              int level, KxQHasMapLayerInfo *layerInfo);
  virtual void updateViews(const KxQDoubleRect &rect);
  /// Requests within 100 ms give one update of their union.
  virtual void scheduleUpdate(const KxQDoubleRect &rect);
  virtual void repaintViews(const KxQDoubleRect &rect);
  virtual void setUpdatesEnabled(bool enabled, bool flush);
  virtual void repaintAllViews();
  virtual void setBoundsDirty(bool isDirty);
  virtual bool isBoundsDirty();
  /// The union of the items' bounds from a layer up; for every layer and no
  /// view it also becomes the map's bounds.
  virtual KxQDoubleRect itemsBoundingRect(int fromLayerId, KxQMapView *view);
  /// Refused (false) for counts below 3 or thresholds below 1.
  virtual bool setTileParameters(int mainTileRowCount, int mainTileColCount,
                                 int mainTileSubdivideThreshold, int subTileRowCount,
                                 int subTileColCount, int subTileSubdivideThreshold);
  virtual bool isBackgroundDirty();
  virtual void setBackgroundDirty(bool isDirty);
  /// The background changed where an item told the views to repaint: a
  /// view's buffer is drawn again, its layer pictures only there.
  void setBackgroundDirtyAt();
  /// Layers of at least this many items are drawn from pictures of them by
  /// a view that paints through its tile cache (see KxQMapLayerPicture).
  static int layerPictureMinItems();
  /// For tests (GUI thread).
  static void setLayerPictureMinItems(int count);
  virtual bool areMapItemsCreated();
  virtual void createMapItems(ObjectCreation createType);

  /// Whether the view draws the editable data lines from pictures of their
  /// tiles instead of one item each: at coarse zoom, with the tiles current.
  /// Selected, highlighted and disabled lines are still drawn as items.
  bool drawsDataLinesFromTiles(KxQMapView *view, int level);
  /// The editable data lines changed: their tiles follow on a later loop
  /// turn (meanwhile the items are drawn).
  void setDataLineTilesDirty();
  /// The tiles the editable data lines are drawn from at coarse zoom.
  QList<KxQMapTile *> dataLineTiles() const;
  /// Millimetres a pixel must span at least for the data lines to be drawn
  /// from their tiles.
  static double dataLineTileMinScale();
  /// A test's hook: a tile build then yields after every steps points (or
  /// lines) whatever its clock says; 0, the default: after a few
  /// milliseconds of work. GUI thread.
  static void setBuildYieldSteps(int steps);

public slots:
  virtual void createMapItems();
  virtual void setMapTiles(KxQMap::ObjectCreation createType);
  void setMapTiles() { setMapTiles(CREATE_ALL); }
  virtual void handleDataObjectAdded(const QString &type, int id);
  virtual void handleDataObjectRemoved(const QString &type, int id);
  virtual void handleDataPointsChanged(int changeType);
  /// Hands the points erased in the tiles back to the map data.
  virtual void processChanges();

protected slots:
  virtual void handleMapItemsCreated();
  virtual void handleScheduleUpdateTimeout();
  virtual void handleMapDataDestroyed();
  void handleTagChanged(QString oldName, QString newName);
  void handleLoadMapTimerExpired();

public:
  virtual void stopTileCreator();
  virtual bool isMapDataLayer(int layerId) { return layerId >= -99 && layerId <= 20; }
  /// The point tiles of one scan type.
  virtual bool createMapTiles(QList<KxQMapTile *> *tileList, const char *scanType, int layerId);
  /// The point tiles of every scan type, layer -70 upward.
  virtual bool createMapTiles(TileListMap *tileLists);
  /// The tiles of one scan type's data lines. A caller that holds the map
  /// data's lock hands it in as heldLock: it is let go while the loop
  /// turns and taken again before the return, unless the data went or
  /// changed meanwhile (the lock then owns nothing).
  virtual bool createMapTilesForDataLines(QList<KxQMapTile *> *tileList, const char *scanType,
                                          int layerId,
                                          std::unique_lock<KxQMapData> *heldLock = nullptr);
  /// The data lines' tiles and items; heldLock as above.
  virtual void createDataLineItems(std::unique_lock<KxQMapData> *heldLock = nullptr);
  virtual void createMapItemsForTypes(bool mapDataItems);
  virtual void createMapItemsForType(const QString &type);
  /// Replaces a layer's list (the scene owns its items).
  virtual void setLayerItems(int layerId, QList<KxQMapItem *> *items);
  virtual void polishTiles(KxQMapTile ***grid, int rowCount, int colCount, int tileWidth,
                           int tileHeight, QList<KxQMapTile *> *tileList);
  virtual KxQMapTile ***newTileGrid(int rowCount);
  virtual void deleteTileGrid(KxQMapTile ***grid, int rowCount);

  void stopUpdateTimer();
  void drawLayer(int layerId, KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                 int level, KxQHasMapLayerInfo *layerInfo);
  void drawItemList(const QList<KxQMapItem *> &list, KxQMapView *view, const KxQDoubleRect &rect,
                    QPainter *painter, int level);
  bool isInEventUpdate() const { return myIsInEventUpdate; }
  KxQDoubleRect dirtyRect() const { return myDirtyRect; }

signals:
  void mapDataSet();
  void aboutToCreateMapItems();
  void mapItemsCreated();
  void mapItemsCreated(int mapToolkitId);
  void selectionChanged();
  void layerAdded(int layerId);

protected:
  void customEvent(QEvent *event) override;

private:
  /// The close's teardown, in steps: beginRelease leaves the items
  /// unlisted; releaseItems deletes them (until budgetNs have passed, none:
  /// all), true once all are gone; releaseSlice runs a step per loop turn.
  void beginRelease();
  bool releaseItems(qint64 budgetNs);
  void releaseSlice();
  void askReleaseSlice();
  /// Whether a drawing loop takes the item.
  bool takesPart(KxQMapItem *item, KxQMapView *view, const KxQDoubleRect &rect, bool includeHidden);
  void paintTileLayer(const QList<KxQMapItem *> &list, KxQMapView *view, const KxQDoubleRect &rect,
                      QPainter *painter, int level, bool zeroWidth, const KxQDoubleRect *extraRect);
  QRect widgetRect(KxQMapView *view, const KxQDoubleRect &rect);
  void showWaitCursor();
  void restoreWaitCursor();
  /// Whether a yielding build must stop.
  bool isBuildStopped();
  /// Lets the event loop run with the map data unlocked; false (logged)
  /// when the scene is to be deleted or its data went or changed.
  bool yieldBuild(std::unique_lock<KxQMapData> *dataLock, const char *deletedMessage);
  void connectMapData(KxQMapData *mapData);
  void disconnectMapData();
  /// Forgets (and deletes) the per-type prefs copies.
  void forgetItemPrefs();
  /// The item of an object made from its type's prototype (not added).
  KxQMapCoordItem *cloneItemFor(KxQCoordDataSubject *object, KxQMapCoordItem *prototype);
  void trackObjectItem(KxQMapCoordItem *item);
  void untrackObjectItem(KxQMapItem *item);
  void untrackSubject(KxQCoordDataSubject *subject);
  bool hasObjectItem(KxQCoordDataSubject *object);
  void deleteTileLayers(int fromLayer, int toLayer);
  /// Cuts the editable data lines of every scan type along a coarse grid
  /// into tiles; tiles whose lines did not change are kept (their pictures
  /// stay valid).
  void rebuildDataLineTiles();
  /// Whether the read-only lines' tiles are drawn: lines read-only, or a
  /// view that draws them shows the scene.
  bool isReadOnlyLineTilesWanted();
  /// heldLock as for createMapTilesForDataLines.
  void makeReadOnlyLineTiles(std::unique_lock<KxQMapData> *heldLock = nullptr);
  /// Whether a step that let the loop turn left the data, and its lock,
  /// as the caller had them.
  bool isDataKept(KxQMapData *data, const std::unique_lock<KxQMapData> &dataLock);
  void deleteDataLineTiles();
  /// Makes a large map's items for a while, then leaves the rest to a
  /// later loop turn; the last slice finishes the build.
  void makeItemSlice(quint64 serial);
  /// Asks for the next slice of item making at a later turn of the loop.
  void askItemSlice(quint64 serial);
  /// Starts measuring the labels of the pose items of these types on a
  /// worker, ahead of the slices that make them.
  void measureLabelsAhead(KxQMapData *data, const QStringList &types);
  /// Connects the data's changes, shows the items and tells that they are
  /// made.
  void finishMapItems(std::unique_lock<KxQMapData> *dataLock);
  void connectDataChanges(KxQMapData *data);
  /// What a layer's picture holds: its items (a layer below -70: their
  /// fills), the outlines of a layer below -70, or both, the fills first,
  /// for the only layer below -70 (which the view draws one after the
  /// other).
  enum PicturePass
  {
    PICTURE_ITEMS = 0,
    PICTURE_OUTLINES = 1,
    PICTURE_FILLS_AND_OUTLINES = 2
  };
  /// Whether the layer is the only one below -70.
  bool isLoneOutlineLayer(int layerId) const;
  /// Whether a view draws the layer from its picture.
  bool isPictureLayer(int layerId, const QList<KxQMapItem *> &list, KxQMapView *view);
  /// Draws the layer from the view's picture of it (drawing the picture
  /// first where that is due) and adds its active items to raised, unless
  /// null; false when the items are to be drawn instead.
  bool drawLayerPicture(KxQMapView *view, int layerId, const QList<KxQMapItem *> &list,
                        const KxQDoubleRect &rect, QPainter *painter, int level,
                        QList<KxQMapItem *> *raised, int pass);
  /// Draws the layer's items that meet area (the image's pixels through the
  /// picture's transform) into the image, cleared there first.
  void drawIntoPicture(KxQMapView *view, int layerId, int pass, const QList<KxQMapItem *> &list,
                       QImage *image, const QTransform &transform, const QRect &area, int level);
  /// Asks for the picture at t and level to be made a slice a loop turn,
  /// from delayMs on (unless it is asked already).
  void askLayerPicture(KxQMapView *view, int layerId, int pass, KxQMapLayerPicture *picture,
                       const QTransform &t, int level, int delayMs);
  /// Whether the layer's items that may meet the rectangles, one after the
  /// other, are few enough to draw inside a paint (see drawLayerPicture).
  bool isFewToDraw(int layerId, const QList<KxQMapItem *> &list,
                   const QVector<KxQDoubleRect> &rects);
  /// The next slice of the picture being made, or its start.
  void makeLayerPictureSlice(KxQMapView *view, int layerId, int pass);
  /// The layers' pictures are stale in every view.
  void dropLayerPictures();
  /// The items announced a change within rect: the views' pictures are
  /// drawn again there.
  void noteLayerPicturesArea(const KxQDoubleRect &rect);
  /// The data-line tiles in place of the unselected line items.
  void paintDataLineTiles(KxQMapView *view, const KxQDoubleRect &rect,
                          const KxQDoubleRect *extraRect, QPainter *painter, int level,
                          bool zeroWidth);

  KxQMapPrivate *myPrivate;
  QPointer<KxQMapData> myMapDataPtr;
  QPointer<KxQMapData> myPendingMapDataPtr;
  KxQMapUserPrefs *myUserPrefs;
  QList<KxQMapView *> myMapViews;
  int myMainTileRowCount;
  int myMainTileColCount;
  int myMainTileSubdivideThreshold;
  int mySubTileRowCount;
  int mySubTileColCount;
  int mySubTileSubdivideThreshold;
  KxQMapTileCreatorHelper *myHelper;
  bool myIsFreePointsAfterTiles;
  ObjectCreation myCreateType;
  bool myIsDataChangePending;
  QList<KxQMapCoordItem *> mySelectedItems;
  QList<KxQCoordDataSubject *> mySelectedSubjects;
  QList<KxQMapItem *> myMarkedItems;
  bool myIsUpdatesEnabled;
  KxQDoubleRect myUpdateRect;
  QTimer *myUpdateTimer;
  bool myIsBoundsDirty;
  KxQDoubleRect myDirtyRect;
  bool myIsWaitCursorShown;
  bool myIsSleeping;
  bool myIsDeleteRequested;
  bool myIsBackgroundDirty;
  bool myIsInEventUpdate;
  bool myIsMapItemsCreated;
  QMutex myMutex;
};

#endif // KXQMAP_H

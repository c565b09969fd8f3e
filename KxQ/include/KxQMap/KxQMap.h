#ifndef KXQMAP_H
#define KXQMAP_H

#include "KxQCore/KxQDoubleRect.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

class KxQHasMapLayerInfo;
class KxQMapCoordItem;
class KxQMapCoordItemUpdater;
class KxQMapData;
class KxQMapItem;
class KxQMapView;
class QPainter;
class QTimer;

/// The scene of one map data model: drawable items in numbered layers,
/// the views attached to it, drawing by layer and repaint requests.
class KxQMap : public QObject
{
  Q_OBJECT

public:
  /// What createMapItems builds.
  enum ObjectCreation
  {
    POINT_TILES = 1,
    DATA_LINES = 2,
    MAP_DATA_ITEM_TYPES = 4,
    OTHER_TYPES = 8,
    ALL_OBJECTS = 255
  };

  explicit KxQMap(KxQMapData* mapData = nullptr, int createType = ALL_OBJECTS,
                  bool isFreePointsAfterTiles = false);
  ~KxQMap() override;

  static bool isDataLineItemLayer(int layerId) { return layerId >= -40 && layerId <= -31; }
  static bool isDataLineTileLayer(int layerId) { return layerId >= -30 && layerId <= -21; }
  static bool isTileLayer(int layerId)
  {
    return (layerId >= -70 && layerId <= -51) || isDataLineTileLayer(layerId);
  }

  virtual KxQMapData* mapData();

  /// Refused (false) for a null item, an item of a scene, or layer <= -100.
  virtual bool addItem(KxQMapItem* item, int layerId);
  /// Whether the item was in this scene and has been taken out (and
  /// deleted with deleteItem).
  virtual bool removeItem(KxQMapItem* item, bool deleteItem);
  virtual bool deleteItem(KxQMapItem* item);
  virtual bool takeItem(KxQMapItem* item);
  virtual bool addUpdater(KxQMapCoordItemUpdater* updater);
  virtual bool removeUpdater(KxQMapCoordItemUpdater* updater);

  virtual KxQMapCoordItem* selectItem(KxQMapItem* item, bool emitSignal);
  virtual bool deselectItem(KxQMapItem* item, bool emitSignal);
  virtual void clearSelection(bool emitSignal);
  virtual int selectedCount();
  virtual QList<KxQMapCoordItem*> selectedItems();

  virtual bool addMapView(KxQMapView* view);
  virtual bool removeMapView(KxQMapView* view);
  virtual QList<KxQMapView*> mapViews();
  virtual bool isShownInAnyView();
  virtual QList<int> layerIds();
  /// The items of a layer (empty for a missing one).
  QList<KxQMapItem*> layerItems(int layerId) const;

  virtual void draw(KxQMapView* view, const KxQDoubleRect& rect, QPainter* painter, int level,
                    KxQHasMapLayerInfo* layerInfo, bool includeHidden);
  virtual void drawBackground(KxQMapView* view, const KxQDoubleRect& rect,
                              const KxQDoubleRect& extraRect, bool useExtraRect,
                              QPainter* painter, int level, KxQHasMapLayerInfo* layerInfo);
  virtual void drawForeground(KxQMapView* view, const KxQDoubleRect& rect, QPainter* painter,
                              int level, KxQHasMapLayerInfo* layerInfo);
  virtual void updateViews(const KxQDoubleRect& rect);
  /// Requests within 100 ms give one update of their union.
  virtual void scheduleUpdate(const KxQDoubleRect& rect);
  virtual void repaintViews(const KxQDoubleRect& rect);
  virtual void setUpdatesEnabled(bool enabled, bool flush);
  virtual void repaintAllViews();
  virtual void setBoundsDirty(bool isDirty);
  virtual bool isBoundsDirty();
  virtual bool isBackgroundDirty();
  virtual void setBackgroundDirty(bool isDirty);
  virtual bool isMapDataLayer(int layerId) { return layerId >= -99 && layerId <= 20; }

  void stopUpdateTimer();
  void drawLayer(int layerId, KxQMapView* view, const KxQDoubleRect& rect, QPainter* painter,
                 int level, KxQHasMapLayerInfo* layerInfo);
  void drawItemList(const QList<KxQMapItem*>& list, KxQMapView* view, const KxQDoubleRect& rect,
                    QPainter* painter, int level);
  bool isInEventUpdate() const { return myIsInEventUpdate; }
  KxQDoubleRect dirtyRect() const { return myDirtyRect; }

signals:
  void selectionChanged();
  void layerAdded(int layerId);

public slots:
  virtual void handleScheduleUpdateTimeout();

protected:
  void customEvent(QEvent* event) override;

private:
  /// Whether a drawing loop takes the item.
  bool takesPart(KxQMapItem* item, KxQMapView* view, const KxQDoubleRect& rect,
                 bool includeHidden);
  void paintTileLayer(const QList<KxQMapItem*>& list, KxQMapView* view,
                      const KxQDoubleRect& rect, QPainter* painter, int level, bool zeroWidth,
                      const KxQDoubleRect* extraRect);
  QRect widgetRect(KxQMapView* view, const KxQDoubleRect& rect);

  QPointer<KxQMapData> myMapDataPtr;
  QList<KxQMapView*> myMapViews;
  QMap<int, QList<KxQMapItem*>> myLayers;
  QList<KxQMapCoordItemUpdater*> myUpdaters;
  QList<KxQMapCoordItem*> mySelectedItems;
  int myCreateType;
  bool myIsFreePointsAfterTiles;
  bool myIsUpdatesEnabled;
  KxQDoubleRect myUpdateRect;
  QTimer* myUpdateTimer;
  bool myIsUpdateScheduled;
  KxQDoubleRect myDirtyRect;
  bool myIsBackgroundDirty;
  bool myIsBoundsDirty;
  bool myIsInEventUpdate;
};

#endif // KXQMAP_H

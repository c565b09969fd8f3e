#ifndef FWEMAPINSERTITEM_H
#define FWEMAPINSERTITEM_H

#include "KxQMap/KxQHasMapLayerInfo.h"
#include "KxQMap/KxQMapCoordItem.h"

#include <QMap>
#include <QPointer>

class FWEMapInsertData;
class FWEMapInsertViewPrefs;

/// The preview of a map being inserted: its preview scene drawn through
/// the insert's placement, in blue, limited to what the insert view
/// preferences show, with the inserted map's bounds outlined in grey. It is
/// also the layer information of the preview scene.
class FWEMapInsertItem : public KxQMapCoordItem, public KxQHasMapLayerInfo
{
  Q_OBJECT

public:
  FWEMapInsertItem(FWEMapInsertData *insertData, KxQMapItemUserPrefs *prefs, KxQMap *map,
                   int layerId, FWEMapInsertViewPrefs *viewPrefs);
  ~FWEMapInsertItem() override;

  virtual void setShowAllItemTypes(bool isShown);
  virtual QString toolTipTextAt(const QPointF &point, KxQMapView *view);
  virtual FWEMapInsertData *insertData();
  /// The same as insertData().
  FWEMapInsertData *mapInsertData() { return insertData(); }
  virtual FWEMapInsertViewPrefs *insertViewPrefs();
  virtual void setInsertViewPrefs(FWEMapInsertViewPrefs *prefs);
  virtual void updateLayerVisibility(bool isChangeVisibility, bool isChangeAppearance);

  bool isLayerVisible(int layerId) override;
  void setLayerVisible(int layerId, bool isVisible) override;

  void paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                      int level) override;
  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  bool hasToolTipText() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void updateFromSubject() override;

  /// Bounds of the insert's transformed corners widened by 50 mm; zero
  /// without an inserted map and its preview.
  static KxQDoubleRect insertBounds(FWEMapInsertData *data);

public slots:
  void handlePrefsChanged() override;
  virtual void handleInsertViewPrefsChanged();
  virtual void handleAboutToCreateMapItems();
  virtual void handleMapItemsCreated();

private:
  QPointer<FWEMapInsertData> myInsertData;
  QPointer<FWEMapInsertViewPrefs> myInsertViewPrefs;
  QMap<int, bool> myLayerVisibility;
  bool myIsShowAllItemTypes;
};

#endif // FWEMAPINSERTITEM_H

#ifndef FWEMAPCOORDITEMDECORATOR_H
#define FWEMAPCOORDITEMDECORATOR_H

#include "KxQMap/KxQMapCoordItem.h"

#include <QPointer>
#include <QPolygon>

class KxQMapCoordItemUpdater;

/// Draws the handles of the one selected editable object it suits, in the
/// map's handle layer, follows the selection on its own and hands out the
/// updater that turns a drag of a handle into undoable commands.
class FWEMapCoordItemDecorator : public KxQMapCoordItem
{
  Q_OBJECT

public:
  FWEMapCoordItemDecorator(KxQMapCoordItem *item, KxQMapItemUserPrefs *prefs, KxQMap *map,
                           int layerId, int handleCount);
  ~FWEMapCoordItemDecorator() override;

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  using KxQMapCoordItem::boundingRect;
  bool intersects(const KxQDoubleRect &rect) override;
  bool intersects(const KxQDoubleRect &rect, KxQMapView *view, bool isComputed) override;
  void setMap(KxQMap *map) override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void connectSubject() override;

  virtual KxQMapCoordItem *decoratedItem();
  virtual void setItem(KxQMapCoordItem *item);
  /// The updater for the handle under the map rectangle, configured for a
  /// drag; owned by the decorator; null for none.
  virtual KxQMapCoordItemUpdater *createUpdater(const KxQDoubleRect &hitRect);
  virtual int activeHandle();
  virtual int handleCount();
  virtual double itemRotation();
  /// The index of the handle meeting the map rectangle, the active one
  /// first; -1 for none.
  virtual int handleAt(const KxQDoubleRect &hitRect);
  virtual KxQCoordDataSubject *decoratedSubject();
  virtual bool canDecorate(KxQMapCoordItem *item) = 0;
  virtual void setActiveHandle(int value);

  QPolygon handles() const { return myHandles; }
  int handleSize() const { return myHandleSize; }
  /// The drawn side of a handle in view pixels, as the last drawing chose
  /// it: 0 when nothing was drawn.
  static double drawnHandlePixels(double handleSize, double zoom);

public slots:
  void handlePrefsChanged() override;
  virtual void handleMapSelectionChanged();
  void handleDataInitialized() override;
  void handleSubjectChanged() override;

protected:
  /// The handle squares: side in map units for the view's zoom, and
  /// whether they are filled; false when too small to draw.
  bool handleLook(KxQMapView *view, double *side, bool *isFilled, double *pixels);

  QPointer<KxQMapCoordItem> myMapItemPtr;
  QPolygon myHandles;
  int myHandleSize;
  int myActiveHandle;
};

#endif // FWEMAPCOORDITEMDECORATOR_H

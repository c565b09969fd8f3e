#ifndef FWEMAPRECTRESIZER_H
#define FWEMAPRECTRESIZER_H

#include "FWEMap/FWEMapItemResizer.h"
#include "KxQMap/KxQMapCoordItemUpdater.h"

class KxQMapRect;
class KxQRectData;

/// Drags one corner of a selected rectangle: one undo step per drag.
class FWEMapRectResizer : public FWEMapItemResizer<KxQMapCoordItemUpdater>
{
public:
  explicit FWEMapRectResizer(KxQMap *map);
  ~FWEMapRectResizer() override;

  void beginUpdate(const QPointF &point, double zoom) override;

  virtual KxQMapRect *mapRect();
  virtual KxQRectData *rectData();
  virtual void setCorner(int index);
  void moveTo(const QPointF &point, double zoom) override;
  int corner() const { return myCornerIndex; }

private:
  int myCornerIndex;
};

#endif // FWEMAPRECTRESIZER_H

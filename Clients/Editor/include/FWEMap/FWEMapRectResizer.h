#ifndef FWEMAPRECTRESIZER_H
#define FWEMAPRECTRESIZER_H

#include "FWECommand/FWEDragMacro.h"
#include "KxQMap/KxQMapCoordItemUpdater.h"

class KxQMapRect;
class KxQRectData;

/// Drags one corner of a selected rectangle: one undo step per drag.
class FWEMapRectResizer : public KxQMapCoordItemUpdater
{
public:
  explicit FWEMapRectResizer(KxQMap *map);
  ~FWEMapRectResizer() override;

  void beginUpdate(const QPointF &point, double zoom) override;
  void continueUpdate(const QPointF &point, double zoom) override;
  void endUpdate() override;

  virtual KxQMapRect *mapRect();
  virtual KxQRectData *rectData();
  virtual void setCorner(int index);
  virtual void setOffset(const QPointF &offset);
  virtual void moveTo(const QPointF &point, double zoom);
  int corner() const { return myCornerIndex; }
  QPointF offset() const { return myOffset; }

private:
  int myCornerIndex;
  QPointF myOffset;
  QPointF myStartPoint;
  FWEDragMacro myMacro;
};

#endif // FWEMAPRECTRESIZER_H

#ifndef FWEMAPROTATIONDECORATOR_H
#define FWEMAPROTATIONDECORATOR_H

#include "FWEMap/FWEMapCoordItemDecorator.h"

#include <QRect>
#include <QRegion>

class KxQMapCoordItemUpdater;

/// Corner handles with a centre mark and a rotation arrow: the arrow's
/// drag turns the object, a corner's drag resizes it.
class FWEMapRotationDecorator : public FWEMapCoordItemDecorator
{
  Q_OBJECT

public:
  FWEMapRotationDecorator(KxQMapCoordItem *item, KxQMapItemUserPrefs *prefs, KxQMap *map,
                          int layerId);
  ~FWEMapRotationDecorator() override;

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  using FWEMapCoordItemDecorator::intersects;
  bool intersects(const KxQDoubleRect &rect) override;
  KxQMapCoordItemUpdater *createUpdater(const KxQDoubleRect &hitRect) override;

  virtual void setCentre(const QPoint &centre);
  virtual void setAngle(double degrees);
  virtual KxQMapCoordItemUpdater *createResizer() = 0;
  virtual KxQMapCoordItemUpdater *createRotator() = 0;
  virtual QRect handleBounds() = 0;
  virtual int itemSize() = 0;
  virtual void setResizerHandle(int handle, const KxQDoubleRect &hitRect);

  QRect arrowRect() const { return myArrowRect; }

protected:
  QPoint myCentre;
  double myAngle;
  QRect myArrowRect;
  QRegion myArrowRegion;
  KxQMapCoordItemUpdater *myResizer;
  KxQMapCoordItemUpdater *myRotator;
  bool myIsUpdatersMade;
};

#endif // FWEMAPROTATIONDECORATOR_H

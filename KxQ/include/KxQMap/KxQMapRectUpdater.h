#ifndef KXQMAPRECTUPDATER_H
#define KXQMAPRECTUPDATER_H

#include "KxQMap/KxQMapCoordItemUpdater.h"

class KxQMapRect;
class KxQRectData;

/// Spans a rectangle from the pressed point; its orientation follows the drag until the drag passes
/// 50 pixels.
class KxQMapRectUpdater : public KxQMapCoordItemUpdater
{
public:
  explicit KxQMapRectUpdater(KxQMap *map);

  void beginUpdate(const QPointF &point, double scale) override;
  void continueUpdate(const QPointF &point, double scale) override;
  virtual KxQMapRect *updatedItem();
  virtual KxQRectData *updatedData();

private:
  QPointF myAnchor;
  bool myIsOrientationFixed;
};

#endif // KXQMAPRECTUPDATER_H

#ifndef KXQMAPPOLYITEMUPDATER_H
#define KXQMAPPOLYITEMUPDATER_H

#include "KxQMap/KxQMapCoordItemUpdater.h"

#include <QPolygon>

class KxQMapPolyItem;
class KxQPolyData;

/// Draws a polygon freehand: every mouse position adds a point.
class KxQMapPolyItemUpdater : public KxQMapCoordItemUpdater
{
public:
  explicit KxQMapPolyItemUpdater(KxQMap *map);

  void beginUpdate(const QPointF &point, double scale) override;
  void continueUpdate(const QPointF &point, double scale) override;
  virtual KxQMapPolyItem *updatedItem();
  virtual KxQPolyData *updatedData();

private:
  QPolygon myPoints;
};

#endif // KXQMAPPOLYITEMUPDATER_H

#ifndef KXQMAPLINEUPDATER_H
#define KXQMAPLINEUPDATER_H

#include "KxQMap/KxQMapCoordItemUpdater.h"

class KxQLineData;
class KxQMapLine;

/// Draws a line item's subject: the press sets both ends, moves the end.
class KxQMapLineUpdater : public KxQMapCoordItemSnapUpdater
{
public:
  explicit KxQMapLineUpdater(KxQMap *map);

  virtual KxQMapLine *mapLine();
  virtual KxQLineData *lineData();
  QPointF referencePoint() override;
  void startAt(const QPointF &point, double scale) override;
  void moveTo(const QPointF &point, double scale) override;
};

#endif // KXQMAPLINEUPDATER_H

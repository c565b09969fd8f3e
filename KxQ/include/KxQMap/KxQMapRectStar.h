#ifndef KXQMAPRECTSTAR_H
#define KXQMAPRECTSTAR_H

#include "KxQMap/KxQMapRectPolyPattern.h"

/// A row of five-pointed stars. Shape "Star", or "FillStar" when filled.
class KxQMapRectStar : public KxQMapRectPolyPattern
{
  Q_OBJECT

public:
  KxQMapRectStar(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId,
                 bool isFilled, bool init = true);
  ~KxQMapRectStar() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  QPolygonF pattern(const KxQDoubleRect &localRect) override;
};

#endif // KXQMAPRECTSTAR_H

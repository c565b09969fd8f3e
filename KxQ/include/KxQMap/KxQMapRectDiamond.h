#ifndef KXQMAPRECTDIAMOND_H
#define KXQMAPRECTDIAMOND_H

#include "KxQMap/KxQMapRectPolyPattern.h"

/// A row of diamonds. Shape "Diamond", or "FillDiamond" when filled.
class KxQMapRectDiamond : public KxQMapRectPolyPattern
{
  Q_OBJECT

public:
  KxQMapRectDiamond(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                    int layerId, bool isFilled, bool init = true);
  ~KxQMapRectDiamond() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  QPolygonF pattern(const KxQDoubleRect &localRect) override;
};

#endif // KXQMAPRECTDIAMOND_H

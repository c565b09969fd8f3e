#ifndef KXQMAPRECTCROSS_H
#define KXQMAPRECTCROSS_H

#include "KxQMap/KxQMapRectPolyPattern.h"

/// A row of plus signs. Shape "Cross", or "FillCross" when filled.
class KxQMapRectCross : public KxQMapRectPolyPattern
{
  Q_OBJECT

public:
  KxQMapRectCross(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                  int layerId, bool isFilled, bool init = true);
  ~KxQMapRectCross() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  QPolygonF pattern(const KxQDoubleRect &localRect) override;
};

#endif // KXQMAPRECTCROSS_H

#ifndef KXQMAPRECTOCTAGON_H
#define KXQMAPRECTOCTAGON_H

#include "KxQMap/KxQMapRectPolyPattern.h"

/// A row of octagons. Shape "Octagon", or "FillOctagon" when filled.
class KxQMapRectOctagon : public KxQMapRectPolyPattern
{
  Q_OBJECT

public:
  KxQMapRectOctagon(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                    int layerId, bool isFilled, bool init = true);
  ~KxQMapRectOctagon() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  QPolygonF pattern(const KxQDoubleRect &localRect) override;
};

#endif // KXQMAPRECTOCTAGON_H

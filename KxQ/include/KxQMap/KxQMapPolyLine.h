#ifndef KXQMAPPOLYLINE_H
#define KXQMAPPOLYLINE_H

#include "KxQMap/KxQMapPolyItem.h"

/// A polygon object drawn as an open line through its points.
class KxQMapPolyLine : public KxQMapPolyItem
{
  Q_OBJECT

public:
  KxQMapPolyLine(KxQCoordDataSubject* subject, KxQMapItemUserPrefs* prefs, KxQMap* map, int layerId,
       bool isLazySubjectUpdate = false);
  ~KxQMapPolyLine() override;

  QString shapeId() override;
  KxQMapCoordItem* clone(KxQCoordDataSubject* subject) override;
};

#endif // KXQMAPPOLYLINE_H

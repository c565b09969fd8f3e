#ifndef KXQMAPPOLYSPOKES_H
#define KXQMAPPOLYSPOKES_H

#include "KxQMap/KxQMapPolyLine.h"

/// The shape "polySpokes": drawn exactly as a poly line.
class KxQMapPolySpokes : public KxQMapPolyLine
{
  Q_OBJECT

public:
  KxQMapPolySpokes(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                   int layerId, bool isLazySubjectUpdate = true);
  ~KxQMapPolySpokes() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
};

#endif // KXQMAPPOLYSPOKES_H

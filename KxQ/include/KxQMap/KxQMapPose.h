#ifndef KXQMAPPOSE_H
#define KXQMAPPOSE_H

#include "KxQMap/KxQMapCoordItem.h"

/// A map object at one pose (goals, docks, locations): the plain glyph.
class KxQMapPose : public KxQMapCoordItem
{
  Q_OBJECT

public:
  KxQMapPose(KxQCoordDataSubject* subject, KxQMapItemUserPrefs* prefs, KxQMap* map, int layerId,
       bool isLazySubjectUpdate = false);
  ~KxQMapPose() override;

  QString shapeId() override;
  KxQMapCoordItem* clone(KxQCoordDataSubject* subject) override;
};

#endif // KXQMAPPOSE_H

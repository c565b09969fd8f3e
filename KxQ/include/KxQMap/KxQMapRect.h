#ifndef KXQMAPRECT_H
#define KXQMAPRECT_H

#include "KxQMap/KxQMapCoordItem.h"

/// A rotated rectangle map object: dotted ("Dash") when its prefs draw dotted lines.
class KxQMapRect : public KxQMapCoordItem
{
  Q_OBJECT

public:
  KxQMapRect(KxQCoordDataSubject* subject, KxQMapItemUserPrefs* prefs, KxQMap* map, int layerId,
       bool isLazySubjectUpdate = false);
  ~KxQMapRect() override;

  QString shapeId() override;
  KxQMapCoordItem* clone(KxQCoordDataSubject* subject) override;
};

#endif // KXQMAPRECT_H

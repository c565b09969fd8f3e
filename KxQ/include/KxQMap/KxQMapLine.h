#ifndef KXQMAPLINE_H
#define KXQMAPLINE_H

#include "KxQMap/KxQMapCoordItem.h"

/// A map object between two points: dotted ("Dash") when its prefs draw dotted lines.
class KxQMapLine : public KxQMapCoordItem
{
  Q_OBJECT

public:
  KxQMapLine(KxQCoordDataSubject* subject, KxQMapItemUserPrefs* prefs, KxQMap* map, int layerId,
       bool isLazySubjectUpdate = false);
  ~KxQMapLine() override;

  QString shapeId() override;
  KxQMapCoordItem* clone(KxQCoordDataSubject* subject) override;
};

#endif // KXQMAPLINE_H

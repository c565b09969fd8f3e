#ifndef KXQMAPINFOBOUNDARY_H
#define KXQMAPINFOBOUNDARY_H

#include "KxQMap/KxQMapInfoLine.h"

/// "BoundaryType" lines: advanced line types (parent type "Boundary").
class KxQMapInfoBoundary : public KxQMapInfoLine
{
public:
  KxQMapInfoBoundary(KxQMapData *mapData, const char *keyword, const char *infoType);

  KxQCoordDataSubject *createSubjectPrototype() override;
};

#endif // KXQMAPINFOBOUNDARY_H

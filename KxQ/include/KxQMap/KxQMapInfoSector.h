#ifndef KXQMAPINFOSECTOR_H
#define KXQMAPINFOSECTOR_H

#include "KxQMap/KxQMapInfoRect.h"

/// "SectorType" lines: advanced area types (parent type "Sector").
class KxQMapInfoSector : public KxQMapInfoRect
{
public:
  KxQMapInfoSector(KxQMapData *mapData, const char *keyword, const char *infoType);

  KxQCoordDataSubject *createSubjectPrototype() override;
};

#endif // KXQMAPINFOSECTOR_H

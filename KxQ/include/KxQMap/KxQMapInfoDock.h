#ifndef KXQMAPINFODOCK_H
#define KXQMAPINFODOCK_H

#include "KxQMap/KxQMapInfoPose.h"

/// "DockType" lines: dock types (parent type "Dock"); docks always need a
/// heading and a name.
class KxQMapInfoDock : public KxQMapInfoPose
{
public:
  KxQMapInfoDock(KxQMapData *mapData, const char *keyword, const char *infoType);

  KxQCoordDataSubject *createSubjectPrototype() override;
};

#endif // KXQMAPINFODOCK_H

#ifndef KXQMAPDEFAULTPROTOTYPESROBOT_H
#define KXQMAPDEFAULTPROTOTYPESROBOT_H

#include "KxQMap/KxQMapDefaultPrototypes.h"

/// Registers the four built-in kinds every robot shows: "robot",
/// "camera", "path" and "localization".
class KxQMapDefaultPrototypesRobot : public KxQMapDefaultPrototypes
{
  Q_OBJECT

public:
  KxQMapDefaultPrototypesRobot();
  ~KxQMapDefaultPrototypesRobot() override;

  void registerDefaults(KxQMapPrototypeMgr *prototypeMgr) override;
};

#endif // KXQMAPDEFAULTPROTOTYPESROBOT_H

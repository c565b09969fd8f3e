#ifndef KXQMPRUVCAIRNINFOROBOTREADINGS_H
#define KXQMPRUVCAIRNINFOROBOTREADINGS_H

#include "KxQMap/KxQCairnInfoPolyPointsZ.h"

/// "mPruvReadings" lines: a "PolyPointsZ" line under its own keyword.
class KxQmPruvCairnInfoRobotReadings : public KxQCairnInfoPolyPointsZ
{
public:
  KxQmPruvCairnInfoRobotReadings(KxQMapData *mapData, const char *keyword, const char *infoType);
};

#endif // KXQMPRUVCAIRNINFOROBOTREADINGS_H

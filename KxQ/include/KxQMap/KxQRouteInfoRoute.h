#ifndef KXQROUTEINFOROUTE_H
#define KXQROUTEINFOROUTE_H

#include "KxQMap/KxQRouteInfoList.h"

/// The "Route" list line: a new route of the map's route list.
class KxQRouteInfoRoute : public KxQRouteInfoList
{
public:
  KxQRouteInfoRoute(KxQMapData *mapData, const char *keyword, const char *infoType);

  KxQTaskListData *findOrCreateTaskList(const QString &name, KxArgumentBuilder *args) override;
};

#endif // KXQROUTEINFOROUTE_H

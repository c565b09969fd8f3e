#include "FWEClient/FWEClientSubRobotToolkit.h"

#include "FWEClient/FWEClientRobotCommander.h"

#include "KxQCore/KxQEnv.h"
#include "KxQMap/KxQMapData.h"

FWEClientSubRobotToolkit *FWEClientSubRobotToolkit::create(int robotId, const KxQUserInfo &userInfo,
                                                           const KxQRobotServerInfo &serverInfo,
                                                           KxQRobotToolkit *parent,
                                                           const QStringList &list)
{
  if (KxQEnv::getIt()->getRobotToolkit(robotId) != nullptr)
    return qobject_cast<FWEClientSubRobotToolkit *>(KxQRobotToolkit::getIt(robotId));
  return new FWEClientSubRobotToolkit(robotId, userInfo, serverInfo, parent, list);
}

FWEClientSubRobotToolkit::FWEClientSubRobotToolkit(int robotId, const KxQUserInfo &userInfo,
                                                   const KxQRobotServerInfo &serverInfo,
                                                   KxQRobotToolkit *parent, const QStringList &list)
    : FWEClientRobotToolkit(robotId, userInfo, serverInfo, list), myParent(parent)
{
}

FWEClientSubRobotToolkit::~FWEClientSubRobotToolkit()
{
  // First: an attempt may still be calling this toolkit's overrides.
  stopThreadCalls();
}

QPointer<KxQRobotToolkit> FWEClientSubRobotToolkit::parentToolkit()
{
  // Copied under the own lock, asked outside it: each toolkit takes only
  // its own.
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myParent;
}

int FWEClientSubRobotToolkit::parentRobotId()
{
  QPointer<KxQRobotToolkit> parent = parentToolkit();
  return parent.isNull() ? 0 : parent->robotId();
}

bool FWEClientSubRobotToolkit::isSubRobot()
{
  return true;
}

KxQClientConfigData *FWEClientSubRobotToolkit::getServerConfigData()
{
  QPointer<KxQRobotToolkit> parent = parentToolkit();
  return parent.isNull() ? nullptr : parent->getServerConfigData();
}

KxQMapData *FWEClientSubRobotToolkit::getMapData(QObject *receiver, const char *slot)
{
  if (isManagingOwnMapData())
    return FWEClientRobotToolkit::getMapData(receiver, slot);
  QPointer<KxQRobotToolkit> parent = parentToolkit();
  if (parent.isNull())
    return nullptr;
  KxQMapData *mapData = parent->getMapData(receiver, slot);
  if (mapData != nullptr && !isInit())
    KxQEnv::getIt()->setRobotMap(myRobotId, mapData->mapId());
  return mapData;
}

KxQRobotCommander *FWEClientSubRobotToolkit::getRobotCommander()
{
  KxQRobotCommander *commander = myRobotCommander.load();
  if (commander != nullptr)
    return commander;
  QPointer<KxQRobotToolkit> parent = parentToolkit();
  QObject *parentCommander = nullptr;
  if (!parent.isNull())
    parentCommander = qobject_cast<KxQClientRobotCommander *>(parent->getRobotCommander());
  return adoptCommander(
      new FWEClientRobotCommander(myRobotId, robotName(), clientBase(), parentCommander));
}

// The environment's map data: one map data object per map name, shared by
// the robots that use the map.

#include "KxQEnvPrivate.h"

#include "KxQCore/KxQHooks.h"

namespace
{
typedef std::lock_guard<std::recursive_mutex> EnvGuard;

QByteArray nameText(const QString &mapName)
{
  return mapName.toUtf8();
}
} // namespace

KxQMapData *KxQEnv::findMapData(const QString &mapName)
{
  EnvGuard guard(myMutex);
  const auto it = myImpl->myActiveMapData.find(mapName);
  return it != myImpl->myActiveMapData.end() ? it->second.data() : nullptr;
}

QString KxQEnv::robotMapName(int robotId)
{
  EnvGuard guard(myMutex);
  const auto it = myImpl->myRobotMaps.find(robotId);
  return it != myImpl->myRobotMaps.end() ? it->second : QString();
}

KxQMapData *KxQEnv::mapDataOfRobot(int robotId)
{
  EnvGuard guard(myMutex);
  const auto it = myImpl->myRobotMaps.find(robotId);
  return it != myImpl->myRobotMaps.end() ? findMapData(it->second) : nullptr;
}

void KxQEnv::setRobotMap(int robotId, const QString &mapName)
{
  EnvGuard guard(myMutex);
  myImpl->myRobotMaps[robotId] = mapName;
  if (KxQMapData *mapData = findMapData(mapName))
    mapData->addRobotId(robotId);
}

KxQMapData *KxQEnv::createMapData(const QString &mapName, QObject *producer)
{
  EnvGuard guard(myMutex);
  if (KxQMapData *existing = findMapData(mapName))
  {
    KXQ_ASSERT_TEXT(false, "mapData == NULL", ENV_UNIT);
    return existing;
  }
  auto *mapData = new KxQMapData(mapName, producer);
  connect(mapData, SIGNAL(mapIdChanged(const QString &, const QString &)), this,
          SLOT(renameMap(const QString &, const QString &)));
  myImpl->myActiveMapData[mapName] = mapData;
  return mapData;
}

void KxQEnv::clearRobotMap(int robotId)
{
  EnvGuard guard(myMutex);
  KxQMapData *mapData = mapDataOfRobot(robotId);
  const QByteArray robot = prefixOf(robotId);
  if (mapData == nullptr)
  {
    qDebug("KxQEnv::clearRobotMap(%i) %s does not have a map", robotId, robot.constData());
    return;
  }
  const QString mapName = robotMapName(robotId);
  KxQRobotToolkit *toolkit = getRobotToolkit(robotId);
  if (toolkit != nullptr && toolkit->isCentralServer())
  {
    qDebug("KxQEnv::clearRobotMap() robot %s (%i) is a central server, attempting to remove "
           "robots on same map",
           robot.constData(), robotId);
    // The robots behind the server that are known here and show its map.
    QList<int> subRobots;
    for (const auto &entry : myImpl->myIdToToolkitMap)
    {
      KxQRobotToolkit *sub = entry.second.data();
      if (sub != nullptr && entry.first != robotId && sub->parentRobotId() == robotId)
        subRobots.append(entry.first);
    }
    for (int subRobotId : subRobots)
      if (mapDataOfRobot(subRobotId) == mapData)
        clearRobotMap(subRobotId);
    qDebug("KxQEnv::clearRobotMap() robot %s (%i) finished removing robots on same map",
           robot.constData(), robotId);
  }
  qDebug("KxQEnv::clearRobotMap() removing robot %s (%i) from %s", robot.constData(), robotId,
         nameText(mapName).constData());
  myImpl->myRobotMaps.erase(robotId);
  mapData->removeRobotId(robotId);
  if (mapData->robotIdCount() == 0)
  {
    qDebug("KxQEnv::clearRobotMap() map %s has no more robots", nameText(mapName).constData());
    if (myIsAutoDeleteMapData)
      deleteMapData(mapName);
  }
}

bool KxQEnv::deleteMapData(const QString &mapName)
{
  const QByteArray name = nameText(mapName);
  qDebug("KxQEnv::deleteMapData(%s)", name.constData());
  KxQMapData *mapData = findMapData(mapName);
  if (mapData == nullptr)
    return false;
  const int attached = mapData->robotIdCount();
  if (attached > 0 && !isShuttingDown())
  {
    qWarning("KxQEnv::deleteMapData(%s) - map has %i robots still attached", name.constData(),
             attached);
    // Each robot still on the map loads it afresh: its map producer asks the
    // robot again and fills new map data. Its update is posted, so it runs
    // before the posted deletion below; nothing here waits for it.
    for (int robotId : mapData->robotIds())
    {
      KxQRobotToolkit *toolkit = getRobotToolkit(robotId);
      if (toolkit == nullptr || toolkit->isShuttingDown())
        continue;
      if (auto reload = KxQHooks::get().reloadRobotMap)
        reload(toolkit, name.constData());
    }
  }
  {
    EnvGuard guard(myMutex);
    const auto it = myImpl->myActiveMapData.find(mapName);
    if (it == myImpl->myActiveMapData.end())
      return false;
    myImpl->myDeletingMapData[mapName] = it->second;
    myImpl->myActiveMapData.erase(it);
  }
  QCoreApplication::postEvent(
      this, new KxQEmitSignalEvent(SIGNAL_DELETE_MAP_DATA, new QVariant(mapName)));
  return true;
}

void KxQEnv::finishDeleteMapData(const QString &mapName)
{
  // Null and empty names are names of their own here: their map data goes
  // like any other.
  emit aboutToDeleteMapData(mapName);
  QPointer<KxQMapData> mapData;
  {
    EnvGuard guard(myMutex);
    const auto it = myImpl->myDeletingMapData.find(mapName);
    if (it == myImpl->myDeletingMapData.end())
      return;
    mapData = it->second;
    myImpl->myDeletingMapData.erase(it);
  }
  if (mapData.isNull())
    return;
  mapData->destroyLater();
  myImpl->myMemoryTimer->start(5000);
}

bool KxQEnv::isProcessingEvents()
{
  return myProcessingEventsDepth > 0;
}

void KxQEnv::setAutoDeleteMapData(bool isAutoDelete)
{
  myIsAutoDeleteMapData = isAutoDelete;
}

bool KxQEnv::isAutoDeleteMapData()
{
  return myIsAutoDeleteMapData;
}

void KxQEnv::renameMap(const QString &newMapName, const QString &oldMapName)
{
  if (newMapName == oldMapName && newMapName.isNull() == oldMapName.isNull())
    return;
  EnvGuard guard(myMutex);
  const QByteArray newName = nameText(newMapName);
  const QByteArray oldName = nameText(oldMapName);
  if (myImpl->myActiveMapData.count(newMapName) != 0)
  {
    qDebug("KxQEnv::renameMap() map data for %s already exists", newName.constData());
    return;
  }
  const auto it = myImpl->myActiveMapData.find(oldMapName);
  if (it == myImpl->myActiveMapData.end())
  {
    qDebug("KxQEnv::renameMap() map data for %s not found", oldName.constData());
    return;
  }
  QPointer<KxQMapData> mapData = it->second;
  myImpl->myActiveMapData.erase(it);
  if (mapData.isNull())
  {
    qDebug("KxQEnv::renameMap() map data for %s already deleted", oldName.constData());
    return;
  }
  myImpl->myActiveMapData[newMapName] = mapData;
  mapData->setMapId(newMapName);
  const KxQEnvDetail::MapNameLess less;
  for (auto &entry : myImpl->myRobotMaps)
    if (!less(entry.second, oldMapName) && !less(oldMapName, entry.second))
      entry.second = newMapName;
}

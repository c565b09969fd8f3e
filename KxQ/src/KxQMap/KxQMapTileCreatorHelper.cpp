#include "KxQMap/KxQMapTileCreatorHelper.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapTile.h"

#include <QCoreApplication>
#include <QDebug>

KxQMapTileCreatorHelper::KxQMapTileCreatorHelper(KxQMap *map)
    : QObject(nullptr), myIsQuit(false), myIsRunning(false), myMap(map), myIsListsTaken(false),
      myCreateType(KxQMap::CREATE_ALL)
{
}

KxQMapTileCreatorHelper::~KxQMapTileCreatorHelper()
{
  if (!myIsListsTaken)
    qDebug("KxQMapTileCreatorHelper::dtor() tile list was not copied");
  // The scene copies the lists it takes; the tiles are then its own.
  for (QList<KxQMapTile *> *list : qAsConst(myTileLists))
  {
    if (!myIsListsTaken)
      qDeleteAll(*list);
    delete list;
  }
  myTileLists.clear();
}

void KxQMapTileCreatorHelper::handleQuit()
{
  myIsQuit = true;
}

KxQMapTileCreatorHelper::TileListMap *KxQMapTileCreatorHelper::takeTileLists()
{
  myIsListsTaken = true;
  return &myTileLists;
}

void KxQMapTileCreatorHelper::deleteWhenDone()
{
  if (myIsRunning)
    myIsDeleteWhenDone = true;
  else
    deleteLater();
}

void KxQMapTileCreatorHelper::run()
{
  myIsRunning = true;
  runOnce();
  myIsRunning = false;
  if (myIsDeleteWhenDone)
    deleteLater();
}

void KxQMapTileCreatorHelper::runOnce()
{
  if (myIsQuit)
  {
    qDebug("KxQMapTileCreatorHelper quit before map tiles created");
    return;
  }
  if (!myTileLists.isEmpty())
  {
    qDebug("KxQMapTileCreatorHelper should only be run once per map; exiting");
    return;
  }
  KxQMapData *data = myMap ? myMap->mapData() : nullptr;
  if (data != nullptr)
    for (const QString &scanType : data->scanTypeList())
      myTileLists.insert(scanType, new QList<KxQMapTile *>());
  if (!myMap)
  {
    qDebug("KxQMapTileCreatorHelper::run() map null");
    return;
  }
  // No lock of the scene's is held here: the build lets the loop turn
  // (see KxQMap::yieldBuild). A scene asked to go while it builds stays
  // until the build ends: destroy refuses a sleeping scene.
  bool ok = true;
  if (!myIsQuit)
    ok = myMap->createMapTiles(&myTileLists);
  if (!ok)
  {
    qDebug() << "KxQMapTileCreatorHelper::run()"
             << "map tiles not created";
    if (myIsQuit)
      myIsListsTaken = true;
    return;
  }
  if (myIsQuit || !myMap)
    qDebug("KxQMapTileCreatorHelper quit in progress, no map event sent");
  else
  {
    // The scene's handler may stop the build; the helper then goes once
    // run() has returned (deleteWhenDone).
    KxQEmitSignalEvent event(KxQMap::TILES_READY_EVENT_CODE, new QVariant(myCreateType));
    QCoreApplication::sendEvent(myMap.data(), &event);
  }
}

// The services of a client toolkit on its connection: the robots behind a
// central server, directories, file transfers and messages.

#include "KxQClient/KxQClientRobotToolkit.h"

#include "KxQClient/KxQClientMapProducer.h"

#include "KxQClient/KxQClientDirData.h"
#include "KxQClient/KxQClientFileTransferMgr.h"
#include "KxQClient/KxQClientMessageMgr.h"
#include "KxQClient/KxQClientSubRobotListProducer.h"
#include "KxQClient/KxQClientToolkitManager.h"
#include "KxQCore/KxQEnv.h"
#include "KxQRobot/KxQSubRobotListData.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"

#include <QThread>

KxQMapProducer* KxQClientRobotToolkit::getMapProducer()
{
  if (!isDataAvailable(QStringLiteral("mapData")))
    return nullptr;
  KxClientBase* client = nullptr;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (!myMapProducerPtr.isNull() || myClient == nullptr)
      return myMapProducerPtr.data();
    client = myClient;
  }
  // Made without the toolkit's lock: the producer looks the robot up in the
  // environment, whose lock is taken before a toolkit's, never after.
  KxQClientMapProducer* made = new KxQClientMapProducer(myRobotId, client, false);
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (!myMapProducerPtr.isNull() || myClient != client)
    {
      // Another thread made one meanwhile, or the connection changed.
      delete made;
      return myMapProducerPtr.data();
    }
    if (QThread::currentThread() != thread())
      made->moveToThread(thread());
    myMapProducerPtr = made;
    myProducerTable.insert(QStringLiteral("mapData"), made);
  }
  connect(made, SIGNAL(downloadingMapData(int)), this, SIGNAL(downloadingMapData(int)));
  connect(made, SIGNAL(downloadMapDataComplete(int)), this, SIGNAL(downloadMapDataComplete(int)));
  connect(made, SIGNAL(mapDataLoaded(bool)), this, SLOT(setMapDataLoaded(bool)));
  connect(made, SIGNAL(statusMessageChanged(QString)), this, SLOT(setStatusMessage(QString)));
  return made;
}

KxQSubRobotListProducer* KxQClientRobotToolkit::getSubRobotListProducer()
{
  if (!isDataAvailable(QStringLiteral("subRobotListData")))
    return nullptr;
  KxQDataProducer* producer = myProducers[SUB_ROBOT_LIST_KIND].load();
  if (producer != nullptr)
    return static_cast<KxQSubRobotListProducer*>(producer);
  const QString host = serverHostName();
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    producer = myProducers[SUB_ROBOT_LIST_KIND].load();
    if (producer == nullptr && myClient != nullptr)
    {
      KxQClientSubRobotListProducer* made = new KxQClientSubRobotListProducer(host, myClient);
      if (QThread::currentThread() != thread())
        made->moveToThread(thread());
      producer = made;
      myProducers[SUB_ROBOT_LIST_KIND].store(producer);
      myProducerTable.insert(QStringLiteral("subRobotListData"), producer);
    }
  }
  KxLog::log(KxLog::Normal, "%sCentral server has map data = %i", logPrefix().c_str(),
             int(isDataAvailable(QStringLiteral("mapData"))));
  return static_cast<KxQSubRobotListProducer*>(producer);
}

void KxQClientRobotToolkit::connectSubRobots()
{
  bool isManaging = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    isManaging = myManagesSubRobots;
  }
  KxQSubRobotListData* list =
    static_cast<KxQSubRobotListData*>(myData[SUB_ROBOT_LIST_KIND].load());
  if (!isManaging || list == nullptr || !isCentralServer())
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIsAllSubRobotsInit = true;
    return;
  }
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIsAllSubRobotsInit = false;
  }
  const int count = list->robotServerInfoCount();
  bool isAllReady = true;
  const KxQUserInfo login = userInfo();
  for (int row = 0; row < count; ++row)
  {
    KxQRobotToolkit* toolkit =
      KxQClientToolkitManager::getIt()->connectToRobot(login, list->robotServerInfo(row), this);
    if (toolkit == nullptr)
      continue;
    const ConnectionState state = toolkit->connectionState();
    if (state == STATE_DISCONNECTED)
      toolkit->init();
    if (state != STATE_READY)
      isAllReady = false;
    const int id = toolkit->robotId();
    bool isNew = false;
    {
      std::lock_guard<std::recursive_mutex> locker(myMutex);
      isNew = !mySubRobotIds.contains(id);
      if (isNew)
      {
        mySubRobotIds.append(id);
        myIsAllSubRobotsInit = false;
      }
    }
    if (!isNew)
      continue;
    connect(toolkit, SIGNAL(statusMessageChanged(int, QString)), this,
            SLOT(handleSubRobotMessageChanged(int, QString)));
    connect(toolkit, SIGNAL(shutdownComplete(int)), this, SLOT(handleSubRobotShuttingDown(int)));
    connect(toolkit, SIGNAL(errorMessageChanged(int, QString)), this,
            SLOT(handleSubRobotErrorChanged(int, QString)));
    connect(toolkit, SIGNAL(initialized(int)), this, SLOT(handleSubRobotInitialized(int)));
  }
  if (!isAllReady)
    return;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIsAllSubRobotsInit = true;
  }
  emit allSubRobotsInitialized(myRobotId);
}

template <class Service, class Made>
Service* KxQClientRobotToolkit::adoptService(QPointer<Service>& member, Made* made)
{
  if (QThread::currentThread() != thread())
    made->moveToThread(thread());
  QPointer<Service> kept;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (member.isNull())
    {
      member = made;
      made = nullptr;
    }
    kept = member;
  }
  if (made != nullptr)
    made->destroyLater();
  return kept.data();
}

KxQDirData* KxQClientRobotToolkit::getDirData()
{
  if (!isDataAvailable(QStringLiteral("dirData")))
    return nullptr;
  KxClientBase* client = nullptr;
  QPointer<KxQClientDirData> dir;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    client = myClient;
    dir = myDirData;
  }
  if (!dir.isNull())
  {
    // Bound again to a new connection, on the toolkit's own thread.
    if (client != nullptr && dir->clientBase() != client && QThread::currentThread() == thread())
      dir->setClientBase(client);
    return dir.data();
  }
  if (client == nullptr)
    return nullptr;
  // Made outside the lock: it registers handlers on the connection.
  return adoptService(myDirData, new KxQClientDirData(myRobotId, client));
}

KxQFileTransferMgr* KxQClientRobotToolkit::getFileTransferMgr()
{
  KxClientBase* client = nullptr;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (!myFileTransferMgr.isNull())
      return myFileTransferMgr.data();
    client = myClient;
  }
  if (client == nullptr || (!client->dataExists("getFile") && !client->dataExists("putFile")))
    return nullptr;
  return adoptService(myFileTransferMgr, new KxQClientFileTransferMgr(myRobotId, client));
}

KxQMessageMgr* KxQClientRobotToolkit::getMessageMgr()
{
  KxClientBase* client = nullptr;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (!myMessageMgr.isNull())
      return myMessageMgr.data();
    client = myClient;
  }
  if (client == nullptr || !KxQClientMessageMgr::isSupportedBy(client))
    return nullptr;
  return adoptService(myMessageMgr,
                      new KxQClientMessageMgr(myRobotId, client, isCentralServer()));
}

void KxQClientRobotToolkit::releaseServices()
{
  QPointer<KxQClientDirData> dir;
  QPointer<KxQFileTransferMgr> transfers;
  QPointer<KxQMessageMgr> messages;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    dir = myDirData;
    transfers = myFileTransferMgr;
    myFileTransferMgr = nullptr;
    messages = myMessageMgr;
    myMessageMgr = nullptr;
  }
  // Outside the lock: leaving the connection waits for running handlers.
  if (!dir.isNull())
    dir->setClientBase(nullptr);
  if (!transfers.isNull())
    transfers->destroyLater();
  if (!messages.isNull())
    messages->destroyLater();
}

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

#include <QPointer>
#include <QThread>
#include <QTimer>

KxQMapProducer *KxQClientRobotToolkit::getMapProducer()
{
  if (!isDataAvailable(QStringLiteral("mapData")))
    return nullptr;
  KxClientBase *client = nullptr;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (!myMapProducerPtr.isNull() || myClient == nullptr)
      return myMapProducerPtr.data();
    client = myClient;
  }
  // Made without the toolkit's lock: the producer looks the robot up in the
  // environment, whose lock is taken before a toolkit's, never after.
  KxQClientMapProducer *made = new KxQClientMapProducer(myRobotId, client, false);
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

KxQSubRobotListProducer *KxQClientRobotToolkit::getSubRobotListProducer()
{
  if (!isDataAvailable(QStringLiteral("subRobotListData")))
    return nullptr;
  KxQDataProducer *producer = myProducers[SUB_ROBOT_LIST_KIND].load();
  if (producer != nullptr)
    return static_cast<KxQSubRobotListProducer *>(producer);
  const QString host = serverHostName();
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    producer = myProducers[SUB_ROBOT_LIST_KIND].load();
    if (producer == nullptr && myClient != nullptr)
    {
      KxQClientSubRobotListProducer *made = new KxQClientSubRobotListProducer(host, myClient);
      if (QThread::currentThread() != thread())
        made->moveToThread(thread());
      producer = made;
      myProducers[SUB_ROBOT_LIST_KIND].store(producer);
      myProducerTable.insert(QStringLiteral("subRobotListData"), producer);
    }
  }
  KxLog::log(KxLog::Normal, "%sCentral server has map data = %i", logPrefix().c_str(),
             int(isDataAvailable(QStringLiteral("mapData"))));
  return static_cast<KxQSubRobotListProducer *>(producer);
}

namespace
{
/// Set on a toolkit while it makes its robots' toolkits (read in
/// handleSubRobotInitialized under the same name).
const char *const SUB_ROBOTS_CONNECTING = "kxqSubRobotsConnecting";
} // namespace

void KxQClientRobotToolkit::connectSubRobots()
{
  bool isManaging = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    isManaging = myManagesSubRobots;
  }
  KxQSubRobotListData *list =
      static_cast<KxQSubRobotListData *>(myData[SUB_ROBOT_LIST_KIND].load());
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
  // Rows that come while the robots are being made are taken by the same
  // round: a round per row would walk the whole list once per row.
  if (property(SUB_ROBOTS_CONNECTING).toBool())
    return;
  // A robot a loop turn: making every robot's toolkit in one go holds the
  // GUI thread for as long as a large fleet takes. Until the last one is
  // made, a robot's initialisation does not count as the fleet's.
  struct Step
  {
    QPointer<KxQClientRobotToolkit> toolkit;
    QPointer<KxQSubRobotListData> list;
    int row;
    bool isAllReady;

    void operator()()
    {
      KxQClientRobotToolkit *self = toolkit.data();
      if (self == nullptr)
        return;
      if (self->isShuttingDown() || list.isNull())
      {
        self->setProperty(SUB_ROBOTS_CONNECTING, false);
        return;
      }
      if (row < list->robotServerInfoCount())
      {
        connectOne(self, list->robotServerInfo(row));
        ++row;
        QTimer::singleShot(0, self, *this);
        return;
      }
      self->setProperty(SUB_ROBOTS_CONNECTING, false);
      if (isAllReady)
      {
        {
          std::lock_guard<std::recursive_mutex> locker(self->myMutex);
          self->myIsAllSubRobotsInit = true;
        }
        emit self->allSubRobotsInitialized(self->myRobotId);
      }
      else
        announceSettled(self);
    }

    void connectOne(KxQClientRobotToolkit *self, const KxQRobotServerInfo &info)
    {
      KxQRobotToolkit *made =
          KxQClientToolkitManager::getIt()->connectToRobot(self->userInfo(), info, self);
      if (made == nullptr)
        return;
      const ConnectionState state = made->connectionState();
      if (state == STATE_DISCONNECTED)
        made->init();
      if (state != STATE_READY)
        isAllReady = false;
      const int id = made->robotId();
      bool isNew = false;
      {
        std::lock_guard<std::recursive_mutex> locker(self->myMutex);
        isNew = !self->mySubRobotIds.contains(id);
        if (isNew)
        {
          self->mySubRobotIds.append(id);
          self->myIsAllSubRobotsInit = false;
        }
      }
      if (!isNew)
        return;
      QObject::connect(made, SIGNAL(statusMessageChanged(int, QString)), self,
                       SLOT(handleSubRobotMessageChanged(int, QString)));
      QObject::connect(made, SIGNAL(shutdownComplete(int)), self,
                       SLOT(handleSubRobotShuttingDown(int)));
      QObject::connect(made, SIGNAL(errorMessageChanged(int, QString)), self,
                       SLOT(handleSubRobotErrorChanged(int, QString)));
      QObject::connect(made, SIGNAL(initialized(int)), self, SLOT(handleSubRobotInitialized(int)));
    }

    /// Robots that settled while the others were made were not counted
    /// then: the fleet is announced once they all have.
    static void announceSettled(KxQClientRobotToolkit *self)
    {
      QList<int> ids;
      {
        std::lock_guard<std::recursive_mutex> locker(self->myMutex);
        ids = self->mySubRobotIds;
      }
      for (int id : ids)
      {
        KxQRobotToolkit *robot = KxQEnv::getIt()->getRobotToolkit(id);
        if (robot == nullptr || (!robot->isInit() && robot->errorMessage().isEmpty()))
          return;
      }
      {
        std::lock_guard<std::recursive_mutex> locker(self->myMutex);
        if (self->myIsAllSubRobotsInit)
          return;
        self->myIsAllSubRobotsInit = true;
      }
      emit self->allSubRobotsInitialized(self->myRobotId);
    }
  };
  setProperty(SUB_ROBOTS_CONNECTING, true);
  Step step{this, list, 0, true};
  step();
}

template <class Service, class Made>
Service *KxQClientRobotToolkit::adoptService(QPointer<Service> &member, Made *made)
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

KxQDirData *KxQClientRobotToolkit::getDirData()
{
  if (!isDataAvailable(QStringLiteral("dirData")))
    return nullptr;
  KxClientBase *client = nullptr;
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

KxQFileTransferMgr *KxQClientRobotToolkit::getFileTransferMgr()
{
  KxClientBase *client = nullptr;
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

KxQMessageMgr *KxQClientRobotToolkit::getMessageMgr()
{
  KxClientBase *client = nullptr;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (!myMessageMgr.isNull())
      return myMessageMgr.data();
    client = myClient;
  }
  if (client == nullptr || !KxQClientMessageMgr::isSupportedBy(client))
    return nullptr;
  return adoptService(myMessageMgr, new KxQClientMessageMgr(myRobotId, client, isCentralServer()));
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
